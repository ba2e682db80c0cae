#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace orvella::bench
{
using BenchFunction = std::function<void()>;

inline std::map<std::string, BenchFunction>& registry()
{
    static std::map<std::string, BenchFunction> benches;
    return benches;
}

/** The command-line arguments after the benchmark's name, for benchmarks that take some. */
inline std::vector<std::string>& arguments()
{
    static std::vector<std::string> args;
    return args;
}

struct Registration
{
    Registration (const std::string& name, BenchFunction fn) { registry()[name] = std::move (fn); }
};

/** The number after key at the start of a line of a /proc file such as /proc/self/status; 0 when absent. */
inline int64_t procValue (const char* path, const std::string& key)
{
    std::ifstream in (path);
    std::string line;
    while (std::getline (in, line))
        if (line.rfind (key, 0) == 0)
        {
            std::istringstream fields (line.substr (key.size()));
            int64_t value = 0;
            fields >> value;
            return value;
        }
    return 0;
}

/** Prints one figure as "name: value unit". */
inline void report (const std::string& name, double value, const std::string& unit)
{
    std::cout << name << ": " << value << " " << unit << std::endl;
}
} // namespace orvella::bench

#define ORVELLA_BENCH(name) \
    static void bench_##name(); \
    static orvella::bench::Registration registration_##name (#name, bench_##name); \
    static void bench_##name()
