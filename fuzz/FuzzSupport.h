#pragma once
// Shared by the harnesses: a scratch folder of the process's own (under
// $TMPDIR) for the files a harness writes, and a hard stop when a harness
// finds a property broken.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace fuzz {

// The scratch folder, made on first use and removed at exit.
const QString &scratch();
// Empties the scratch folder.
void clearScratch();
// Writes bytes to scratch()/name (folders made as needed); aborts when it cannot.
QString writeScratch(const QString &name, const char *data, size_t size);
inline QString writeScratch(const QString &name, const QByteArray &bytes)
{
    return writeScratch(name, bytes.constData(), size_t(bytes.size()));
}

// Reports a broken property and aborts, so that the fuzzer keeps the input.
[[noreturn]] void broken(const char *what, const QString &detail = QString());
inline void check(bool ok, const char *what, const QString &detail = QString())
{
    if (!ok)
        broken(what, detail);
}

} // namespace fuzz
