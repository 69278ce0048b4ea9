#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace quelmor
{
/** What the editor draws: the engine's display snapshot, copied out under its lock. */
struct Apercu
{
    std::vector<float> spectre; // dB per bin, a peak hold falling 0.28 dB per frame
    std::vector<float> gains;   // dB per bin, before make-up
    float coupeMax = 0.0f;      // deepest cut of the last frame, dB (≤ 0)
    double largeurBin = 0.0;    // Hz
};

/** A lock on one atomic integer that never waits on the operating system: a few immediate
    retries, then it gives up its time slice between attempts. */
class VerrouTournant
{
public:
    void prendre() noexcept
    {
        for (int essai = 0; essai <= essaisImmediats; ++essai)
            if (tenter())
                return;
        while (! tenter())
            std::this_thread::yield();
    }

    void rendre() noexcept { etat.store (0, std::memory_order_release); }

private:
    static constexpr int essaisImmediats = 20;

    bool tenter() noexcept
    {
        int libre = 0;
        return etat.compare_exchange_strong (libre, 1, std::memory_order_acquire);
    }

    std::atomic<int> etat { 0 };
};
} // namespace quelmor
