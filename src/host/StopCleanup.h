#pragma once

namespace host {

// Makes a request to stop the program from outside (on Linux SIGINT, SIGTERM and SIGHUP; on
// Windows Ctrl-C, Ctrl-Break and the closing of its console window, a logoff or a shutdown) remove
// the staged copies that this process is writing before the program ends as the request would have
// ended it, so that a stopped change or restore leaves its slot as it was and no copy beside it. A
// request that the program was started to ignore stays ignored. Each program calls it once, first.
void RemoveStagedCopiesOnStop();

}  // namespace host
