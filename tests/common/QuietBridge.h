#pragma once

#include "platform/SignalBridge.h"

// A signal layer that signs on and never has a signal waiting.
class QuietBridge : public SignalLayer {
public:
    int SIGNON(const BridgeSignOn &, std::function<void()>) override { return 0; }
    bool GETNEXTSIGNAL(BridgeSignal &) override { return false; }
    void SIGNOFF() override {}
};
