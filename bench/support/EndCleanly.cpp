// A bench that fails (most often: run outside the checkout, so Content/ is not found) ends with
// the failure's message and exit code 1 rather than an abort.
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

[[noreturn]] void EndCleanly()
{
    const char* what = "an unknown failure";
    try {
        if (const std::exception_ptr failure = std::current_exception())
            std::rethrow_exception(failure);
        what = "terminated without a failure";
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    std::fprintf(stderr, "bench failed: %s (run benches from the checkout's root, as scripts/bench does)\n", what);
    std::fflush(stderr);
    std::_Exit(1);
}

const bool installed = (std::set_terminate(EndCleanly), true);

} // namespace
