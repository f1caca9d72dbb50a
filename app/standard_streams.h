#pragma once

// Opens /dev/null on whichever of descriptors 0, 1 and 2 is closed, before
// anything else opens a file or a connection: otherwise the first one opened
// (the X connection) would take the number, and output meant for the user
// would go into it. Output to a closed stream is then simply lost.
void openMissingStandardStreams();
