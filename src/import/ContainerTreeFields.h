#pragma once
#include <QString>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

// A fixed-width text field kept as the Mail.Dat bytes (Latin-1), blank-padded.
template <int N>
struct FixedText {
    std::array<char, N> bytes;
    FixedText() { bytes.fill(' '); }
    void set(std::string_view v)
    {
        bytes.fill(' ');
        std::memcpy(bytes.data(), v.data(), std::min<size_t>(v.size(), N));
    }
    void set(const QString &v)
    {
        bytes.fill(' ');
        const qsizetype n = std::min<qsizetype>(v.size(), N);
        for (qsizetype i = 0; i < n; ++i)
            bytes[size_t(i)] = char(v.at(i).toLatin1());
    }
    bool isBlank() const
    {
        for (char c : bytes)
            if (c != ' ')
                return false;
        return true;
    }
    // The text without its trailing blanks.
    QString toString() const
    {
        int n = N;
        while (n > 0 && bytes[n - 1] == ' ')
            --n;
        return QString::fromLatin1(bytes.data(), n);
    }
};

