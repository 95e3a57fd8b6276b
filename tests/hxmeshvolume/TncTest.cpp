// The exported bound-constrained minimiser: its checks, return codes, messages and a bounded
// Rosenbrock problem, reached through the library's plain C symbols.

#include "hxmeshvolume/tnc/tnc.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Counter {
    int calls = 0;
    int stopAt = 0; // non-zero: the call number that asks to stop
};

int rosenbrock(double x[], double* f, double g[], void* state)
{
    auto* c = static_cast<Counter*>(state);
    ++c->calls;
    const double a = x[1] - x[0] * x[0], b = 1.0 - x[0];
    *f = 100.0 * a * a + b * b;
    g[0] = -400.0 * x[0] * a - 2.0 * b;
    g[1] = 200.0 * a;
    return (c->stopAt != 0 && c->calls >= c->stopAt) ? 1 : 0;
}

int runTnc(int n, double* x, double* low, double* up, Counter& c, int maxnfeval, int* nfeval, int messages = 0)
{
    double f = 0.0, g[2] = {0, 0};
    return tnc(n, x, &f, g, rosenbrock, &c, low, up, nullptr, messages, -1, maxnfeval, -1, 0, 0, 0, -1, -1, nfeval);
}

} // namespace

TEST(Tnc, Checks_ReturnCodesBeforeAndAtFirstEvaluation)
{
    struct Case {
        int n;
        double low0, up0;
        int maxnfeval, stopAt, expected, evaluations;
    };
    const Case cases[] = {
        {0, -5, 5, 100, 0, 4, 0},   // nothing to minimise
        {-1, -5, 5, 100, 0, -2, 0}, // invalid n
        {2, 3, 2, 100, 0, -1, 0},   // low > up
        {2, -5, 5, 0, 0, 2, 0},     // no evaluation allowed
        {2, -5, 5, 100, 1, 6, 1},   // the callback stops at once
        {2, 1, 1, 100, 0, 4, 1},    // every variable constant
    };
    for (const Case& c : cases) {
        Counter counter;
        counter.stopAt = c.stopAt;
        double x[2] = {0.5, 0.5};
        double low[2] = {c.low0, c.expected == 4 && c.n == 2 ? 0.5 : -5.0};
        double up[2] = {c.up0, c.expected == 4 && c.n == 2 ? 0.5 : 5.0};
        int nfeval = -7;
        EXPECT_EQ(runTnc(c.n, x, low, up, counter, c.maxnfeval, &nfeval), c.expected) << c.expected;
        EXPECT_EQ(counter.calls, c.evaluations) << c.expected;
        EXPECT_EQ(nfeval, c.evaluations) << c.expected;
        if (c.expected == -1) {
            EXPECT_EQ(x[0], 0.5);
        }
    }
}

TEST(Tnc, BoundedRosenbrock_EndsOnTheBoundOptimum)
{
    Counter counter;
    double x[2] = {-1.2, 1.0};
    double low[2] = {-2.0, -1.0}, up[2] = {0.5, 2.0};
    int nfeval = 0;
    const int code = runTnc(2, x, low, up, counter, 2000, &nfeval);
    EXPECT_TRUE(code == 0 || code == 1) << tnc_rc_string[code + 3];
    EXPECT_NEAR(x[0], 0.5, 1e-6);
    EXPECT_NEAR(x[1], 0.25, 1e-4);
    EXPECT_EQ(nfeval, counter.calls);

    Counter outside;
    double start[2] = {5.0, 5.0}; // moved onto the nearest bound before the first evaluation
    runTnc(2, start, low, up, outside, 2000, nullptr);
    EXPECT_NEAR(start[0], 0.5, 1e-6);
}

// A stop asked for by the callback after the first steps: x, f and g come back as the last
// accepted point, below the start and consistent with each other.
TEST(Tnc, StopDuringTheRun_LastAcceptedPointReturned)
{
    for (int stopAt : {12, 25, 60}) {
        Counter counter;
        counter.stopAt = stopAt;
        double x[2] = {-1.2, 1.0};
        double low[2] = {-2.0, -1.0}, up[2] = {0.5, 2.0};
        double f = 0.0, g[2] = {0, 0};
        const int code = tnc(2, x, &f, g, rosenbrock, &counter, low, up, nullptr, 0, -1, 2000, -1, 0, 0, 0, -1, -1,
                             nullptr);
        EXPECT_EQ(code, 6) << stopAt;
        EXPECT_EQ(counter.calls, stopAt);
        EXPECT_LT(f, 24.2 / 2.0) << stopAt << ": the start's value is 24.2";
        EXPECT_NE(x[0], -1.2) << stopAt;
        Counter check;
        double fAt = 0.0, gAt[2] = {0, 0};
        rosenbrock(x, &fAt, gAt, &check);
        EXPECT_DOUBLE_EQ(f, fAt) << stopAt;
        EXPECT_NEAR(g[0], gAt[0], 1e-9 * (1.0 + std::fabs(gAt[0]))) << stopAt;
        EXPECT_NEAR(g[1], gAt[1], 1e-9 * (1.0 + std::fabs(gAt[1]))) << stopAt;
    }
}

// The iteration lines: the header, one at the start, one after each iteration and one at the end,
// this last one for the point returned, whichever way the run ends.
TEST(Tnc, IterationLines_StartEachIterationAndEnd)
{
    for (int stopAt : {0, 30}) {
        Counter counter;
        counter.stopAt = stopAt;
        double x[2] = {-1.2, 1.0};
        double low[2] = {-2.0, -1.0}, up[2] = {0.5, 2.0};
        double f = 0.0, g[2] = {0, 0};
        testing::internal::CaptureStderr();
        tnc(2, x, &f, g, rosenbrock, &counter, low, up, nullptr, 1, -1, 2000, -1, 0, 0, 0, -1, -1, nullptr);
        const std::string text = testing::internal::GetCapturedStderr();
        std::vector<std::string> lines;
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(text.substr(at, end - at));
        ASSERT_GE(lines.size(), 4u) << text;
        EXPECT_EQ(lines.front(), "  NIT   NF   F                       GTG");
        int nit = -1, nf = 0;
        double value = 0.0, gtg = 0.0;
        for (size_t i = 1; i < lines.size(); ++i) {
            int nitHere = 0;
            ASSERT_EQ(std::sscanf(lines[i].c_str(), "%d %d %lf %lf", &nitHere, &nf, &value, &gtg), 4) << lines[i];
            EXPECT_EQ(nitHere, i + 1 < lines.size() ? int(i) - 1 : nit) << stopAt << ": " << lines[i];
            nit = nitHere;
        }
        EXPECT_NEAR(value, f, 1e-12 * (1.0 + std::fabs(f))) << stopAt << ": the last line is the point returned";
    }
}

TEST(Tnc, ExitMessageAndPlainSymbols)
{
    Counter counter;
    double x[2] = {0.0, 0.0};
    testing::internal::CaptureStderr();
    runTnc(0, x, nullptr, nullptr, counter, 10, nullptr, 8);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tnc: All lower bounds are equal to the upper bounds\n");
    EXPECT_STREQ(tnc_rc_string[0], "Memory allocation failed");
    EXPECT_STREQ(tnc_rc_string[9], "User requested end of minimization");

    void* library = dlopen("libhxmeshvolume.so", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        library = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(dlsym(library, "tnc"), reinterpret_cast<void*>(&tnc));
    EXPECT_NE(dlsym(library, "tnc_rc_string"), nullptr);
}
