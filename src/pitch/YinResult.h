#pragma once

#include <utility>
#include <vector>

/** One frame's probabilistic Yin analysis. */
struct YinResult
{
    /** One value per lag 0 ... W - 1: the probability that the lag is the period. */
    std::vector<double> salience;

    /** (frequency in Hz, probability) of every lag with a probability, by increasing lag. */
    std::vector<std::pair<double, double>> candidates;
};
