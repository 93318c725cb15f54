#pragma once

// The program: builds the process-wide context, runs the frame window until
// it closes, then signs off. Returns the process exit code.
int RunProgram(int argc, char **argv);
