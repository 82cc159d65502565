// quorvan.exe: the window program.
#include <windows.h>

#include "win/app.h"

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR, int) { return qv::runQuorvan(inst); }
