#pragma once
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

// Sign-on record (GBS).
struct BridgeSignOn {
    uint8_t VERSIONNO = 1;
    int32_t GROUPSIZE = 275;
    QString MYCOMPLETEEXEPATH;       // STRING(250)
    int32_t MYAPPLICATIONCODE = 0;
    int32_t MYMAINWINDOWHANDLE = 0;
    int32_t MYDESIGNATEDEVENT = 1024;
    int32_t MYBINARYINDICATORSA = 0x11 | 0x40;
    int32_t MYBINARYINDICATORSB = 0;
};

// One signal (MSG1).
struct BridgeSignal {
    int32_t SIGNALCODE = 0;
    uint32_t SENDERBRIDGEHANDLE = 0;
    QString TEXTMESSAGE;             // STRING(102)
};

// The inter-program signal layer: sign on with a callback that is called
// (on the GUI thread) once per arriving signal, fetch the signals one by
// one, sign off at the end.
class SignalLayer {
public:
    virtual ~SignalLayer() = default;
    // 0 when signed on.
    virtual int SIGNON(const BridgeSignOn &gbs, std::function<void()> arrived) = 0;
    // False when no signal is waiting.
    virtual bool GETNEXTSIGNAL(BridgeSignal &msg1) = 0;
    virtual void SIGNOFF() = 0;
};

// Signals over a local socket named for the program and the user, open to
// that user only. A peer connects and sends one line per signal: the code,
// a blank and the text.
class LocalSignalBridge : public SignalLayer {
public:
    LocalSignalBridge();
    ~LocalSignalBridge() override;

    int SIGNON(const BridgeSignOn &gbs, std::function<void()> arrived) override;
    bool GETNEXTSIGNAL(BridgeSignal &msg1) override;
    void SIGNOFF() override;

    // The socket's name, e.g. "crateline-alice"; a full path under the
    // runtime folder when there is one.
    static QString serverName();
    QString listeningName() const;
    bool signedOn() const { return server_ != nullptr; }

    static constexpr int kMaxLine = 1024;
    static constexpr size_t kMaxWaiting = 1000;

private:
    void accept();
    void readFrom(QLocalSocket *socket, uint32_t handle);

    std::unique_ptr<QLocalServer> server_;
    std::function<void()> arrived_;
    std::deque<BridgeSignal> waiting_;
    uint32_t nextHandle_ = 1;
};
