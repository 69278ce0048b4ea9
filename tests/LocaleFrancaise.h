#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <locale>
#include <string>

namespace essai
{
/** The C and C++ locales of a French system for the fixture's life, as a host sets them: numbers
    written by the C library then carry a decimal comma. The set-up script generates the locale;
    its absence fails the test rather than hiding it. */
class LocaleFrancaise : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ancienneC = std::setlocale (LC_ALL, nullptr);
        ancienneCpp = std::locale();
        try
        {
            std::locale::global (std::locale ("fr_FR.UTF-8"));
        }
        catch (const std::runtime_error&)
        {
            FAIL() << "locale fr_FR.UTF-8 absente : bash scripts/sonadrin.sh installer";
        }
        std::setlocale (LC_ALL, "fr_FR.UTF-8");

        // The fixture bites only if the C library now writes a comma.
        char texte[16];
        std::snprintf (texte, sizeof (texte), "%.1f", 0.5);
        ASSERT_EQ (std::string (texte), "0,5");
    }

    void TearDown() override
    {
        std::locale::global (ancienneCpp);
        std::setlocale (LC_ALL, ancienneC.c_str());
    }

private:
    std::string ancienneC;
    std::locale ancienneCpp;
};
} // namespace essai
