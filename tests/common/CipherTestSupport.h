#pragma once
// Shared by the cipher, container and cipher tool tests: reproducible random
// bytes and a progress object that records what the stream reported.

#include "Encrypt.h"

#include <QByteArray>

#include <random>
#include <vector>

inline QByteArray RandomBytes(int size, unsigned seed)
{
    std::mt19937 rng(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(rng() & 0xFF);
    return bytes;
}

// Records Begin as -1, each Step as its percentage and End as -2; End
// answers kEndResult so a test can see it become the stream's result.
class C_RecordingProgress : public I_CipherProgress {
public:
    static constexpr int kEndResult = 4242;

    void Begin() override { events.push_back(-1); }
    void Step(int percent) override { events.push_back(percent); }
    int End() override
    {
        events.push_back(-2);
        return kEndResult;
    }
    ~C_RecordingProgress() override = default;

    std::vector<int> events;
};
