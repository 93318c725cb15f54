#pragma once

class Main;
struct AppContext;

// Sets the handler of every command whose procedure exists.
void installCommands(Main &main, AppContext &ctx);
