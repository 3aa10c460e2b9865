/*
 * Pins pitch limits, pitch conversions and identifier spellings, so that a change to one of them
 * shows up here.
 */
#include <gtest/gtest.h>

#include "document/DocumentNames.h"

TEST (DocumentNames, PitchRangeConstantsAreTheFloatValues)
{
    EXPECT_EQ (lowestPitchMidics, 31.349958f);
    EXPECT_EQ (highestPitchMidics, 95.213097f);
    // The constant is a float, so widened to double it differs from the same pitch worked out in
    // double.
    EXPECT_NE ((double) lowestPitchMidics, 12.0 * std::log2 (50.0 / 440.0) + 69.0);
    EXPECT_NEAR (midicsToFrequency (frequencyToMidics (1234.5)), 1234.5, 1e-9);
    EXPECT_DOUBLE_EQ (frequencyToMidics (440.0), 69.0);
}

TEST (DocumentNames, HistoricalSpellingsStayAsSaved)
{
    EXPECT_EQ (IDs::ChoosenLine.toString(), "ChoosenLine");
    EXPECT_EQ (IDs::gridIsVisible.toString(), "gridIsVisible");
    EXPECT_NE (IDs::gridIsVisible, IDs::shouldShowGrid);
    EXPECT_EQ (IDs::parameterID.toString(), "parameterID");
    EXPECT_EQ (IDs::PluginParamCurvePoints, juce::Identifier ("PluginParamCurvePoints"));
}
