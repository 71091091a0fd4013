#pragma once
// Two whole processes timed in turn, pair by pair, so that a machine whose
// load drifts during the run moves both alike: each side's median time and
// the median of the pairs' ratios, as benchmark counters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

class PairedFigures
{
public:
    void Add(double toolMs, double referenceMs)
    {
        m_tool.push_back(toolMs);
        m_reference.push_back(referenceMs);
        m_ratios.push_back(toolMs / referenceMs);
    }

    // "<tool>_ms", "<reference>_ms" and "ratio" (the tool over the reference).
    void Report(benchmark::State& state, const std::string& tool, const std::string& reference) const
    {
        state.counters[tool + "_ms"] = ToolMedian();
        state.counters[reference + "_ms"] = Median(m_reference);
        state.counters["ratio"] = RatioMedian();
    }

    double ToolMedian() const { return Median(m_tool); }
    double RatioMedian() const { return Median(m_ratios); }

    double LargestRatio() const { return m_ratios.empty() ? 0 : *std::max_element(m_ratios.begin(), m_ratios.end()); }

private:
    std::vector<double> m_tool;
    std::vector<double> m_reference;
    std::vector<double> m_ratios;
};
