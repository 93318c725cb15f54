#pragma once

class Main;
struct AppContext;

// The start-up reopening of the job saved under "Last File".
void OpenLastJobWindow(Main &main, AppContext &ctx);

// Sets the handler of every command whose procedure exists.
void installCommands(Main &main, AppContext &ctx);
