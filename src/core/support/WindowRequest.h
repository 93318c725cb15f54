#pragma once
#include <cstdint>

// What a caller asks of a window procedure before opening it, and what the
// procedure leaves behind. Each thread that runs windows has its own.
struct WindowRequest {
    enum Request : uint8_t { None = 0, InsertRecord = 1, ChangeRecord = 2, DeleteRecord = 3, SelectRecord = 4 };
    enum Response : uint8_t { NoResponse = 0, RequestCompleted = 1, RequestCancelled = 2 };
    uint8_t GlobalRequest = None;
    uint8_t GlobalResponse = NoResponse;
    int32_t VCRRequest = 0;
};
