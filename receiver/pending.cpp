// Placeholder until the receiver lands; the file goes away then.
