#pragma once
// kelrecv: the network software starts it with the path of a received update
// message; it writes the file that the message carries, under the name its
// minor type gives, into the message file's directory, and deletes the
// message.

#include <cstdint>

#include "packet/packet.h"

// Handles one message and returns the exit code: 0 when the output file was
// written, 1 for every other end. The argument is the message file's path
// (nullptr when none was given); its last ten characters are the message
// file's name. Never ends the process, so it can be driven from tests.
int receive_update(const char* argument);
