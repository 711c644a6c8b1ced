#pragma once

#include <string>

// One point of a rate chart.
struct ChartModel {
    long index = 0;   // position on the x axis, 0 for the first
    double rate = 0;  // a fraction: 0.22 means 22 %
    std::string date; // not drawn
};
