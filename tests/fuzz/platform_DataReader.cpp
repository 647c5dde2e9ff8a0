// Arbitrary bytes as a storage item read through every kind of DataReader call: the first
// byte picks the sequence of calls.
#include "DataReader.h"
#include "PlatformExceptions.h"
#include "Stream.h"
#include <cstring>
#include <span>

namespace {

// Serves the input after its first byte as an in-memory stream and runs up to 64 DataReader calls
// over it. The first byte sets where the cycle of six calls starts and how much some of them ask
// for. Writes are discarded, and the first PlatformException ends the run.
class BytesStream final : public PlatformAPI::Stream {
public:
    BytesStream(const std::uint8_t* data, std::size_t size) : bytes(data, size) {}
    std::size_t Read(std::span<std::byte> buffer) override
    {
        // The position never passes the end, so the subtraction cannot wrap; at the end the result
        // is 0.
        const std::size_t n = std::min(buffer.size(), bytes.size() - at);
        if (n > 0) {
            std::memcpy(buffer.data(), bytes.data() + at, n);
        }
        at += n;
        return n;
    }
    void Write(std::span<const std::byte>) override {}
    void Flush() override {}
    std::int64_t Length() override { return static_cast<std::int64_t>(bytes.size()); }
    void Close() override {}

private:
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    BytesStream stream(data + 1, size - 1);
    PlatformAPI::DataReader reader(stream);
    std::uint8_t plan = data[0];
    try {
        for (int step = 0; step < 64; ++step) {
            // The sum is computed as int and does not wrap at 256: plan 250 at step 10 gives 260 %
            // 6 = 2, a ReadInt32.
            switch ((plan + step) % 6) {
            case 0: reader.ReadString(); break;
            case 1: reader.ReadChars(static_cast<std::int32_t>(size)); break;
            case 2: reader.ReadInt32(); break;
            case 3: reader.ReadBytes(static_cast<std::int32_t>(plan) * 3); break;
            case 4: reader.ReadDouble(); break;
            default: reader.ReadChars(plan % 5); break;
            }
        }
    } catch (const PlatformAPI::PlatformException&) {
    }
    return 0;
}
