#pragma once

// Opens /dev/null on whichever of descriptors 0, 1 and 2 is closed, before
// anything else opens a file or a connection: otherwise the first one opened
// (the X connection) would take the number, and output meant for the user
// would go into it. Output to a closed stream is then simply lost.
void openMissingStandardStreams();

// Makes a write to a pipe whose reader has gone fail (EPIPE) instead of
// ending the viewer with SIGPIPE; the line is lost, as with a closed stream.
// POSIX desktops only: Windows has no SIGPIPE and the browser no pipes.
void ignoreBrokenPipes();
