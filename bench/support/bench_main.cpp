// The main of every benchmark program: runs the benchmarks as the library's own main does, and
// exits non-zero when any of them reported an error (a fixture that could not be built, a step
// that failed), so that a benchmark that measured nothing does not pass for one that did.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

// A run that ended in an error, in the library's older and newer words for it.
template <typename Run>
bool ReportsError(const Run& run) {
  if constexpr (requires { run.error_occurred; }) {
    return run.error_occurred;
  } else {
    return run.skipped == decltype(run.skipped)::SkippedWithError;
  }
}

// Passes everything to the display reporter the flags chose, counting the runs in error.
class ErrorCountingReporter : public benchmark::BenchmarkReporter {
 public:
  explicit ErrorCountingReporter(benchmark::BenchmarkReporter* shown) : shown_(shown) {}

  bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (ReportsError(run)) ++errors_;
    }
    shown_->ReportRuns(runs);
  }
  void Finalize() override { shown_->Finalize(); }

  int errors() const { return errors_; }

 private:
  benchmark::BenchmarkReporter* shown_;
  int errors_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ErrorCountingReporter reporter(benchmark::CreateDefaultDisplayReporter());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (reporter.errors() > 0) {
    std::fprintf(stderr, "%d benchmark run(s) reported an error\n", reporter.errors());
    return 1;
  }
  return 0;
}
