// Placeholder until the fixture builder lands; the file goes away then.
