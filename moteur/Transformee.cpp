#include "moteur/Transformee.h"

#include <algorithm>

#if QUELMOR_FFTW
 #include <fftw3.h>
 #include <mutex>
#else
 #include <juce_dsp/juce_dsp.h>
#endif

namespace quelmor
{
#if QUELMOR_FFTW

namespace
{
/** FFTW's planner, private to the plug-in (FFTW is linked in statically). It is not thread-safe,
    and instances are prepared from any host thread; it also keeps state between plans, which is
    released with the last transform so that nothing of ours outlives the plug-in in a host. */
struct Planificateur
{
    std::mutex verrou;
    int transformees = 0; // live transforms, under verrou
};

Planificateur& planificateur()
{
    static Planificateur p;
    return p;
}
} // namespace

struct Transformee::Impl
{
    explicit Impl (int n)
        : n (n), tampon (fftwf_alloc_real ((size_t) n + 2)), sortieInverse (fftwf_alloc_real ((size_t) n))
    {
        auto& p = planificateur();
        std::lock_guard<std::mutex> garde (p.verrou);
        ++p.transformees;
        auto* complexe = reinterpret_cast<fftwf_complex*> (tampon);
        // FFTW_ESTIMATE keeps the plan, and so the rounding, the same from run to run. The
        // inverse is planned out of place: in place, FFTW wraps the same plan in a buffered one
        // that allocates its buffer at every execution, on the audio thread.
        planAvant = fftwf_plan_dft_r2c_1d (n, tampon, complexe, FFTW_ESTIMATE);
        planInverse = fftwf_plan_dft_c2r_1d (n, complexe, sortieInverse, FFTW_ESTIMATE);
    }

    ~Impl()
    {
        auto& p = planificateur();
        std::lock_guard<std::mutex> garde (p.verrou);
        fftwf_destroy_plan (planAvant);
        fftwf_destroy_plan (planInverse);
        fftwf_free (tampon);
        fftwf_free (sortieInverse);
        // Only with no plan left: fftwf_cleanup invalidates every existing one.
        if (--p.transformees == 0)
            fftwf_cleanup();
    }

    // A caller's buffer aligned like the work area is transformed where it lies, by the same
    // plan (FFTW's new-array execution): the same arithmetic, without the two copies.
    bool aligneCommeTampon (const float* donnees) const noexcept
    {
        return fftwf_alignment_of (const_cast<float*> (donnees)) == alignementTampon;
    }

    void avant (float* donnees) const noexcept
    {
        if (aligneCommeTampon (donnees))
        {
            fftwf_execute_dft_r2c (planAvant, donnees, reinterpret_cast<fftwf_complex*> (donnees));
            return;
        }
        std::copy (donnees, donnees + n, tampon);
        fftwf_execute (planAvant);
        std::copy (tampon, tampon + n + 2, donnees);
    }

    float inverseSansEchelle (float* donnees) const noexcept
    {
        if (aligneCommeTampon (donnees))
        {
            fftwf_execute_dft_c2r (planInverse, reinterpret_cast<fftwf_complex*> (donnees), sortieInverse);
        }
        else
        {
            std::copy (donnees, donnees + n + 2, tampon);
            fftwf_execute (planInverse);
        }
        std::copy (sortieInverse, sortieInverse + n, donnees);
        return 1.0f / (float) n;
    }

    int n;
    float* tampon; // in-place work area: N reals, or N/2 + 1 complex values
    float* sortieInverse; // N reals: where the inverse writes
    int alignementTampon = fftwf_alignment_of (tampon);
    fftwf_plan planAvant = nullptr;
    fftwf_plan planInverse = nullptr;
};

#else

struct Transformee::Impl
{
    explicit Impl (int n) : fft (juce::roundToInt (std::log2 ((double) n))) {}

    void avant (float* donnees) const noexcept { fft.performRealOnlyForwardTransform (donnees, true); }

    // JUCE's inverse divides by N itself.
    float inverseSansEchelle (float* donnees) const noexcept
    {
        fft.performRealOnlyInverseTransform (donnees);
        return 1.0f;
    }

    juce::dsp::FFT fft;
};

#endif

Transformee::Transformee (int ordre)
    : taille_ (1 << ordre), impl (std::make_unique<Impl> (taille_))
{
}

Transformee::~Transformee() = default;

void Transformee::avant (float* donnees) const noexcept { impl->avant (donnees); }
float Transformee::inverseSansEchelle (float* donnees) const noexcept { return impl->inverseSansEchelle (donnees); }

void Transformee::inverse (float* donnees) const noexcept
{
    const float echelle = impl->inverseSansEchelle (donnees);
    if (echelle != 1.0f)
        for (int i = 0; i < taille_; ++i)
            donnees[i] *= echelle;
}

} // namespace quelmor
