#pragma once
// The settings record (prefix TCO). Filled in with its fields by the settings layer.
struct tagsetup {
};
