// SPDX-License-Identifier: BSD-2-Clause
// What the tables were measured on, and how busy the machine was.
#pragma once

#include <string>

// "model name" of /proc/cpuinfo, with the family and model numbers.
std::string ProcessorName();
// The 1, 5 and 15 minute load averages of /proc/loadavg.
std::string LoadAverage();
