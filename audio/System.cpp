#include "System.h"

#include "BankManifest.h"
#include "Wav.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Audio {

namespace {

constexpr int maxBlock = 1024;
constexpr int maxParameters = 16;
constexpr float openCutoff = 20000.0f;

struct Sample {
    std::string name;
    std::filesystem::path file;
    SampleData data;
    bool ready = false; // written under the mixer lock
};

struct TrackDef {
    Sample* sample = nullptr;
    double startMs = 0;
    float gain = 1;
    bool loop = false;
};

struct AutomationDef {
    int parameter = 0;
    int track = -1; // -1: the event's low-pass
    std::vector<Manifest::Point> points;
    float Evaluate(float x) const
    {
        if (x <= points.front().value)
            return points.front().level;
        for (std::size_t i = 1; i < points.size(); ++i)
            if (x <= points[i].value) {
                const auto& a = points[i - 1];
                const auto& b = points[i];
                const float span = b.value - a.value;
                return span > 0 ? a.level + (b.level - a.level) * (x - a.value) / span : b.level;
            }
        return points.back().level;
    }
};

struct OverrideDef {
    int bus = 0;
    float volume = 1;
    float lowpass = 0;
};

struct EventDef {
    std::string path;
    bool snapshot = false;
    int bus = 0;
    bool is3D = false;
    float minDistance = 1, maxDistance = 20;
    float fadeIn = 0, fadeOut = 0;
    bool loop = false;
    std::vector<Manifest::Parameter> parameters;
    std::vector<TrackDef> tracks;
    std::vector<AutomationDef> automation;
    std::vector<OverrideDef> overrides;
    bool hasLowpass = false;

    // Timeline length in output frames; samples not loaded yet count as empty.
    int64_t LengthFrames(int rate) const
    {
        int64_t length = 0;
        for (const auto& t : tracks) {
            int64_t end = static_cast<int64_t>(t.startMs * rate / 1000.0);
            if (t.sample && t.sample->ready)
                end += t.sample->data.frames * rate / t.sample->data.sampleRate;
            length = std::max(length, end);
        }
        return length;
    }
    bool HasLoopingTrack() const
    {
        return std::any_of(tracks.begin(), tracks.end(), [](const TrackDef& t) { return t.loop; });
    }
    int FindParameter(std::string_view name) const
    {
        for (std::size_t i = 0; i < parameters.size(); ++i)
            if (parameters[i].name == name)
                return static_cast<int>(i);
        return -1;
    }
};

struct BusState {
    std::string path;
    int parent = -1;
    float volume = 1;
    std::vector<int> vcas;
    std::vector<float> buffer;
    float lowpassState[2] = {0, 0};
    float effectiveVolume = 1;
    float cutoff = openCutoff;
};

struct VcaState {
    std::string path;
    float volume = 1;
};

struct BankState {
    std::string file;
    std::vector<std::unique_ptr<Sample>> samples;
    bool decompress = false;
    LoadingState state = LoadingState::UNLOADED;
    Result failure = Result::OK;
    std::string error;
};

struct Instance {
    uint32_t generation = 1;
    bool used = false;
    const EventDef* def = nullptr;
    PlaybackState state = PlaybackState::STOPPED;
    bool released = false;
    bool paused = false;
    float volume = 1;
    Attributes3D attributes;
    float minDistance = 1, maxDistance = 20;
    float parameters[maxParameters] = {};
    int64_t position = 0; // output frames on the timeline
    float fade = 1;       // fade-out gain, or a snapshot's intensity
    float lowpassState[2] = {0, 0};
};

float OnePole(float cutoff, int rate) { return 1.0f - std::exp(-6.2831853f * cutoff / static_cast<float>(rate)); }

bool SafeSampleName(const std::string& name)
{
    if (name.empty() || name.find('\\') != std::string::npos || name.find(':') != std::string::npos ||
        name.find('\0') != std::string::npos || name.front() == '/')
        return false;
    const std::filesystem::path p(name);
    if (p.is_absolute() || p.has_root_name())
        return false;
    for (const auto& part : p)
        if (part == ".." || part == ".")
            return false;
    return true;
}

// Adds count frames of a sample from srcPos (in source frames, advancing by step per output
// frame) into interleaved stereo, scaled; a sample at the output rate is copied without
// interpolation.
template <class S, int C>
void MixTrack(const S* data, int64_t frames, bool loop, double srcPos, double step, float scale, float* out, int count)
{
    if (step == 1.0 && srcPos == std::floor(srcPos)) {
        int64_t i = static_cast<int64_t>(srcPos);
        for (int f = 0; f < count; ++f, ++i) {
            if (i >= frames) {
                if (!loop)
                    return;
                i -= frames;
            }
            out[2 * f] += static_cast<float>(data[i * C]) * scale;
            out[2 * f + 1] += static_cast<float>(data[i * C + C - 1]) * scale;
        }
        return;
    }
    const double end = static_cast<double>(frames);
    for (int f = 0; f < count; ++f, srcPos += step) {
        if (srcPos >= end) {
            if (!loop)
                return;
            srcPos -= end;
        }
        const int64_t i0 = static_cast<int64_t>(srcPos);
        int64_t i1 = i0 + 1;
        if (i1 >= frames)
            i1 = loop ? 0 : i0;
        const float w = static_cast<float>(srcPos - static_cast<double>(i0));
        for (int c = 0; c < 2; ++c) {
            const int sc = C == 2 ? c : 0;
            const float a = static_cast<float>(data[i0 * C + sc]);
            const float b = static_cast<float>(data[i1 * C + sc]);
            out[2 * f + c] += (a + (b - a) * w) * scale;
        }
    }
}

} // namespace

struct System::Impl {
    System& owner;
    explicit Impl(System& o) : owner(o) {}

    mutable std::mutex lock;
    std::vector<std::unique_ptr<EventDef>> events;
    std::unordered_map<std::string, int> eventByPath;
    std::vector<BusState> buses;
    std::unordered_map<std::string, int> busByPath;
    std::vector<VcaState> vcas;
    std::unordered_map<std::string, int> vcaByPath;
    std::vector<std::unique_ptr<BankState>> banks;
    std::vector<Instance> instances;
    int liveInstances = 0;
    Attributes3D listener;
    int rate = defaultSampleRate;
    std::vector<float> scratch;  // one instance's block
    std::vector<float> silence;  // output of the deviceless clock
    SDL_AudioDeviceID device = 0;
    bool sdlAudio = false;
    std::chrono::steady_clock::time_point lastClock;

    // Sample loader.
    std::thread loader;
    std::condition_variable loaderWake;
    std::mutex loaderLock;
    std::deque<int> loaderQueue;
    bool loaderBusy = false;
    bool loaderHeld = false;
    bool loaderStop = false;

    int AddBus(const std::string& path)
    {
        if (auto found = busByPath.find(path); found != busByPath.end())
            return found->second;
        int parent = -1;
        if (path != "bus:/") {
            const std::size_t slash = path.find_last_of('/');
            parent = AddBus(slash <= 4 ? std::string("bus:/") : path.substr(0, slash));
        }
        BusState bus;
        bus.path = path;
        bus.parent = parent;
        bus.buffer.assign(2 * maxBlock, 0.0f);
        buses.push_back(std::move(bus));
        busByPath[path] = static_cast<int>(buses.size() - 1);
        return static_cast<int>(buses.size() - 1);
    }

    Instance* Resolve(uint32_t slot, uint32_t generation)
    {
        if (slot >= instances.size())
            return nullptr;
        Instance& i = instances[slot];
        return i.used && i.generation == generation ? &i : nullptr;
    }

    void Free(Instance& i)
    {
        i.used = false;
        ++i.generation;
        --liveInstances;
    }

    void LoaderMain()
    {
        for (;;) {
            int bankIndex;
            {
                std::unique_lock guard(loaderLock);
                loaderWake.wait(guard, [&] { return loaderStop || (!loaderHeld && !loaderQueue.empty()); });
                if (loaderStop)
                    return;
                bankIndex = loaderQueue.front();
                loaderQueue.pop_front();
                loaderBusy = true;
            }
            LoadSamples(bankIndex);
            {
                std::lock_guard guard(loaderLock);
                loaderBusy = false;
            }
            loaderWake.notify_all();
        }
    }

    void LoadSamples(int bankIndex)
    {
        BankState* bank;
        {
            std::lock_guard guard(lock);
            bank = banks[static_cast<std::size_t>(bankIndex)].get();
        }
        for (auto& sample : bank->samples) {
            std::string error;
            Result failure = Result::ERR_FORMAT;
            SampleData data;
            std::error_code ec;
            const auto size = std::filesystem::file_size(sample->file, ec);
            if (ec) {
                error = "can't be read";
                failure = Result::ERR_FILE_NOTFOUND;
            } else if (size > maxAudioFileBytes) {
                error = "is larger than " + std::to_string(maxAudioFileBytes) + " bytes";
            } else {
                std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
                std::ifstream in(sample->file, std::ios::binary);
                if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
                    error = "can't be read";
                    failure = Result::ERR_FILE_BAD;
                } else {
                    error = ReadWav(bytes, bank->decompress, data);
                }
            }
            std::lock_guard guard(lock);
            if (!error.empty()) {
                bank->state = LoadingState::ERROR;
                bank->failure = failure;
                bank->error = "Bank \"" + bank->file + "\": sample \"" + sample->name + "\": " + error;
                return;
            }
            sample->data = std::move(data);
            sample->ready = true;
        }
        std::lock_guard guard(lock);
        bank->state = LoadingState::LOADED;
    }

    void MixInstance(Instance& inst, int frames)
    {
        const EventDef& def = *inst.def;
        float gain = inst.volume;
        float left = 1, right = 1;
        if (def.is3D) {
            const float dx = inst.attributes.position.x - listener.position.x;
            const float dy = inst.attributes.position.y - listener.position.y;
            const float dz = inst.attributes.position.z - listener.position.z;
            const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
            if (distance >= inst.maxDistance)
                gain = 0;
            else if (distance > inst.minDistance)
                gain *= (inst.maxDistance - distance) / std::max(inst.maxDistance - inst.minDistance, 1e-6f);
            const float pan = distance > 1e-6f ? std::clamp(dx / distance, -1.0f, 1.0f) : 0.0f;
            left = pan > 0 ? 1 - pan : 1;
            right = pan < 0 ? 1 + pan : 1;
        }
        const int64_t length = def.LengthFrames(rate);
        const bool loops = def.loop && length > 0;
        const bool stopping = inst.state == PlaybackState::STOPPING;
        const float fadeStep = stopping ? (def.fadeOut > 0 ? 1.0f / (def.fadeOut * rate) : 1.0f) : 0.0f;

        float* mix = scratch.data();
        std::fill(mix, mix + 2 * frames, 0.0f);
        if (gain > 0) {
            for (std::size_t t = 0; t < def.tracks.size(); ++t) {
                const TrackDef& track = def.tracks[t];
                if (!track.sample || !track.sample->ready)
                    continue;
                float trackGain = gain * track.gain;
                for (const auto& a : def.automation)
                    if (a.track == static_cast<int>(t))
                        trackGain *= a.Evaluate(inst.parameters[a.parameter]);
                if (trackGain == 0)
                    continue;
                const SampleData& s = track.sample->data;
                const double step = static_cast<double>(s.sampleRate) / rate;
                const int64_t trackStart = static_cast<int64_t>(track.startMs * rate / 1000.0);
                const bool isFloat = !s.pcmFloat.empty();
                const float scale = isFloat ? trackGain : trackGain * (1.0f / 32768.0f);
                // The block in stretches of continuous timeline: a looping event wraps at its length.
                int f = 0;
                while (f < frames) {
                    int64_t timeline = inst.position + f;
                    int stretch = frames - f;
                    if (loops) {
                        timeline %= length;
                        stretch = static_cast<int>(std::min<int64_t>(stretch, length - timeline));
                    }
                    int first = f;
                    int64_t local = timeline - trackStart;
                    if (local < 0) {
                        first += static_cast<int>(std::min<int64_t>(-local, stretch));
                        local = 0;
                    }
                    if (first < f + stretch) {
                        double srcPos = static_cast<double>(local) * step;
                        if (track.loop)
                            srcPos = std::fmod(srcPos, static_cast<double>(s.frames));
                        float* target = mix + 2 * first;
                        const int count = f + stretch - first;
                        if (isFloat)
                            s.channels == 2 ? MixTrack<float, 2>(s.pcmFloat.data(), s.frames, track.loop, srcPos, step, scale, target, count)
                                            : MixTrack<float, 1>(s.pcmFloat.data(), s.frames, track.loop, srcPos, step, scale, target, count);
                        else
                            s.channels == 2 ? MixTrack<int16_t, 2>(s.pcm16.data(), s.frames, track.loop, srcPos, step, scale, target, count)
                                            : MixTrack<int16_t, 1>(s.pcm16.data(), s.frames, track.loop, srcPos, step, scale, target, count);
                    }
                    f += stretch;
                }
            }
        }
        if (def.hasLowpass) {
            float cutoff = openCutoff;
            for (const auto& a : def.automation)
                if (a.track < 0)
                    cutoff = std::min(cutoff, a.Evaluate(inst.parameters[a.parameter]));
            if (cutoff < openCutoff) {
                const float k = OnePole(std::max(cutoff, 10.0f), rate);
                for (int f = 0; f < frames; ++f)
                    for (int c = 0; c < 2; ++c) {
                        inst.lowpassState[c] += k * (mix[2 * f + c] - inst.lowpassState[c]);
                        mix[2 * f + c] = inst.lowpassState[c];
                    }
            }
        }
        float* out = buses[static_cast<std::size_t>(def.bus)].buffer.data();
        float fade = inst.fade;
        for (int f = 0; f < frames; ++f) {
            if (stopping)
                fade = std::max(0.0f, fade - fadeStep);
            out[2 * f] += mix[2 * f] * left * fade;
            out[2 * f + 1] += mix[2 * f + 1] * right * fade;
        }
        inst.fade = fade;
        inst.position += frames;
        if (loops)
            inst.position %= length;
        if ((stopping && fade <= 0) || (!loops && !def.HasLoopingTrack() && inst.position >= length)) {
            inst.state = PlaybackState::STOPPED;
            inst.position = 0;
        }
    }

    void AdvanceSnapshot(Instance& inst, int frames)
    {
        const EventDef& def = *inst.def;
        const float seconds = static_cast<float>(frames) / rate;
        if (inst.state == PlaybackState::STOPPING) {
            inst.fade = def.fadeOut > 0 ? inst.fade - seconds / def.fadeOut : 0.0f;
            if (inst.fade <= 0) {
                inst.fade = 0;
                inst.state = PlaybackState::STOPPED;
            }
        } else {
            inst.fade = def.fadeIn > 0 ? std::min(1.0f, inst.fade + seconds / def.fadeIn) : 1.0f;
        }
    }

    void MixBlock(float* out, int frames)
    {
        for (auto& bus : buses) {
            std::fill(bus.buffer.begin(), bus.buffer.begin() + 2 * frames, 0.0f);
            bus.effectiveVolume = bus.volume;
            for (int v : bus.vcas)
                bus.effectiveVolume *= vcas[static_cast<std::size_t>(v)].volume;
            bus.cutoff = openCutoff;
        }
        for (auto& inst : instances) {
            if (!inst.used || !inst.def->snapshot)
                continue;
            if (inst.state == PlaybackState::PLAYING || inst.state == PlaybackState::STOPPING) {
                if (!inst.paused)
                    AdvanceSnapshot(inst, frames);
                for (const auto& o : inst.def->overrides) {
                    BusState& bus = buses[static_cast<std::size_t>(o.bus)];
                    bus.effectiveVolume *= 1 + (o.volume - 1) * inst.fade;
                    if (o.lowpass > 0)
                        bus.cutoff = std::min(bus.cutoff, openCutoff + (o.lowpass - openCutoff) * inst.fade);
                }
            }
            if (inst.state == PlaybackState::STOPPED && inst.released)
                Free(inst);
        }
        for (auto& inst : instances) {
            if (!inst.used || inst.def->snapshot)
                continue;
            if ((inst.state == PlaybackState::PLAYING || inst.state == PlaybackState::STOPPING) && !inst.paused)
                MixInstance(inst, frames);
            if (inst.state == PlaybackState::STOPPED && inst.released)
                Free(inst);
        }
        // Children come after their parents in the list, so the walk backwards folds each
        // bus into its parent after its own children have been added.
        for (std::size_t b = buses.size(); b-- > 0;) {
            BusState& bus = buses[b];
            float* data = bus.buffer.data();
            if (bus.cutoff < openCutoff) {
                const float k = OnePole(std::max(bus.cutoff, 10.0f), rate);
                for (int f = 0; f < frames; ++f)
                    for (int c = 0; c < 2; ++c) {
                        bus.lowpassState[c] += k * (data[2 * f + c] - bus.lowpassState[c]);
                        data[2 * f + c] = bus.lowpassState[c];
                    }
            }
            float* target = bus.parent >= 0 ? buses[static_cast<std::size_t>(bus.parent)].buffer.data() : out;
            const float v = bus.effectiveVolume;
            for (int i = 0; i < 2 * frames; ++i)
                target[i] += data[i] * v;
        }
    }

    void Mix(float* out, int frames)
    {
        while (frames > 0) {
            const int n = std::min(frames, maxBlock);
            std::fill(out, out + 2 * n, 0.0f);
            MixBlock(out, n);
            out += 2 * n;
            frames -= n;
        }
    }

    static void Callback(void* user, Uint8* stream, int bytes)
    {
        auto* self = static_cast<Impl*>(user);
        std::lock_guard guard(self->lock);
        self->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
    }
};

System::System() : impl(std::make_unique<Impl>(*this)) {}
System::~System() = default;

Result System::Create(System** system)
{
    if (!system)
        return Result::ERR_INVALID_PARAM;
    *system = new System();
    return Result::OK;
}

Result System::GetCoreSystem(CoreSystem** coreSystem)
{
    if (!coreSystem)
        return Result::ERR_INVALID_PARAM;
    *coreSystem = &core;
    return Result::OK;
}

Result CoreSystem::SetSoftwareFormat(int rate, SpeakerMode speakerMode, int rawSpeakers)
{
    if (rate != 0 && (rate < minSampleRate || rate > maxSampleRate))
        return Result::ERR_INVALID_PARAM;
    if (speakerMode != SpeakerMode::STEREO && speakerMode != SpeakerMode::DEFAULT)
        return Result::ERR_FORMAT;
    (void)rawSpeakers;
    sampleRate = rate;
    mode = SpeakerMode::STEREO;
    return Result::OK;
}

Result CoreSystem::GetSoftwareFormat(int* rate, SpeakerMode* speakerMode) const
{
    if (rate)
        *rate = sampleRate == 0 ? defaultSampleRate : sampleRate;
    if (speakerMode)
        *speakerMode = mode;
    return Result::OK;
}

Result System::Initialize(int maxChannels, StudioInitFlags, InitFlags, void*)
{
    if (initialized)
        return Result::ERR_INITIALIZED;
    if (maxChannels <= 0 || maxChannels > 4096)
        return Result::ERR_INVALID_PARAM;
    Impl& m = *impl;
    m.rate = core.sampleRate == 0 ? defaultSampleRate : core.sampleRate;
    m.instances.resize(static_cast<std::size_t>(maxChannels));
    m.scratch.assign(2 * maxBlock, 0.0f);
    m.silence.assign(2 * maxBlock, 0.0f);
    m.AddBus("bus:/");
    if (outputMode == OutputMode::Device) {
        if (forceDeviceFailure) {
            deviceError = "the device was refused for a test";
        } else if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            deviceError = SDL_GetError();
        } else {
            m.sdlAudio = true;
            SDL_AudioSpec want{};
            SDL_AudioSpec have{};
            want.freq = m.rate;
            want.format = AUDIO_F32SYS;
            want.channels = 2;
            want.samples = maxBlock;
            want.callback = &Impl::Callback;
            want.userdata = impl.get();
            m.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
            if (m.device == 0)
                deviceError = SDL_GetError();
            else
                m.rate = have.freq;
        }
        m.lastClock = std::chrono::steady_clock::now();
    }
    m.loader = std::thread([&m] { m.LoaderMain(); });
    initialized = true;
    if (m.device != 0)
        SDL_PauseAudioDevice(m.device, 0);
    return Result::OK;
}

Result System::Release()
{
    Impl& m = *impl;
    if (m.device != 0)
        SDL_CloseAudioDevice(m.device);
    if (m.sdlAudio)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (m.loader.joinable()) {
        {
            std::lock_guard guard(m.loaderLock);
            m.loaderStop = true;
        }
        m.loaderWake.notify_all();
        m.loader.join();
    }
    delete this;
    return Result::OK;
}

bool System::HasDevice() const { return impl->device != 0; }
int System::GetOutputRate() const { return impl->rate; }

int System::GetLiveInstanceCount() const
{
    std::lock_guard guard(impl->lock);
    return impl->liveInstances;
}

Result System::Render(float* out, int frames)
{
    if (!initialized)
        return Result::ERR_UNINITIALIZED;
    if (outputMode != OutputMode::Pull || !out || frames < 0)
        return Result::ERR_INVALID_PARAM;
    std::lock_guard guard(impl->lock);
    impl->Mix(out, frames);
    return Result::OK;
}

Result System::Update()
{
    if (!initialized)
        return Result::ERR_UNINITIALIZED;
    if (nextUpdateFailure != Result::OK) {
        const Result failure = nextUpdateFailure;
        nextUpdateFailure = Result::OK;
        return failure;
    }
    Impl& m = *impl;
    if (outputMode == OutputMode::Device && m.device == 0) {
        // No device: the mixer still runs on the wall clock, so events end and timelines move.
        const auto now = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(now - m.lastClock).count();
        int frames = static_cast<int>(std::min(seconds, 0.5) * m.rate);
        if (frames > 0) {
            m.lastClock = now;
            std::lock_guard guard(m.lock);
            while (frames > 0) {
                const int n = std::min(frames, maxBlock);
                m.Mix(m.silence.data(), n);
                frames -= n;
            }
        }
    }
    return Result::OK;
}

void System::HoldSampleLoading(bool hold)
{
    {
        std::lock_guard guard(impl->loaderLock);
        impl->loaderHeld = hold;
    }
    impl->loaderWake.notify_all();
}

void System::WaitForSampleLoading()
{
    std::unique_lock guard(impl->loaderLock);
    impl->loaderWake.wait(guard, [&] { return !impl->loaderBusy && (impl->loaderQueue.empty() || impl->loaderHeld); });
}

Result System::SetListenerAttributes(int listener, const Attributes3D& attributes)
{
    if (listener != 0)
        return Result::ERR_INVALID_PARAM;
    std::lock_guard guard(impl->lock);
    impl->listener = attributes;
    return Result::OK;
}

Result System::GetListenerAttributes(int listener, Attributes3D* attributes) const
{
    if (listener != 0 || !attributes)
        return Result::ERR_INVALID_PARAM;
    std::lock_guard guard(impl->lock);
    *attributes = impl->listener;
    return Result::OK;
}

Result System::GetEvent(std::string_view path, EventDescription* description)
{
    if (!description)
        return Result::ERR_INVALID_PARAM;
    *description = EventDescription{};
    std::lock_guard guard(impl->lock);
    const auto found = impl->eventByPath.find(std::string(path));
    if (found == impl->eventByPath.end())
        return Result::ERR_EVENT_NOTFOUND;
    description->system = this;
    description->event = found->second;
    return Result::OK;
}

Result System::GetBus(std::string_view path, Bus* bus)
{
    if (!bus)
        return Result::ERR_INVALID_PARAM;
    *bus = Bus{};
    std::lock_guard guard(impl->lock);
    const auto found = impl->busByPath.find(std::string(path));
    if (found == impl->busByPath.end())
        return Result::ERR_EVENT_NOTFOUND;
    bus->system = this;
    bus->index = found->second;
    return Result::OK;
}

Result System::GetVCA(std::string_view path, VCA* vca)
{
    if (!vca)
        return Result::ERR_INVALID_PARAM;
    *vca = VCA{};
    std::lock_guard guard(impl->lock);
    const auto found = impl->vcaByPath.find(std::string(path));
    if (found == impl->vcaByPath.end())
        return Result::ERR_EVENT_NOTFOUND;
    vca->system = this;
    vca->index = found->second;
    return Result::OK;
}

namespace {

std::string Quote(std::string_view text)
{
    std::string quoted(1, '"');
    quoted.append(text.substr(0, 64));
    quoted.push_back('"');
    return quoted;
}

bool ValidParameterRange(const Manifest::Parameter& p)
{
    return std::isfinite(p.minimum) && std::isfinite(p.maximum) && p.minimum <= p.maximum &&
           std::isfinite(p.defaultValue) && p.defaultValue >= p.minimum && p.defaultValue <= p.maximum;
}

} // namespace

Result System::LoadBankMemory(std::span<const char> bytes, std::string_view bankFile, std::string_view sampleFolder,
                              LoadBankFlags flags, Bank* bank)
{
    if (!initialized)
        return Result::ERR_UNINITIALIZED;
    if (!bank)
        return Result::ERR_INVALID_PARAM;
    *bank = Bank{};
    const std::string where = "Bank " + Quote(bankFile) + ": ";
    auto fail = [&](Result result, const std::string& what) {
        lastError = where + what;
        return result;
    };
    if (bytes.size() > maxAudioFileBytes)
        return fail(Result::ERR_FILE_BAD, "larger than " + std::to_string(maxAudioFileBytes) + " bytes");
    Manifest::Bank manifest;
    std::string error;
    if (!Manifest::Parse(std::string_view(bytes.data(), bytes.size()), manifest, error))
        return fail(Result::ERR_FORMAT, error);

    Impl& m = *impl;
    // Everything is checked before anything is added, so a refused bank leaves no trace. The
    // path tables are written on this thread alone, so the checks need not hold the mixer.
    std::unordered_map<std::string, int> newBuses; // path -> 0, for lookups within the bank
    auto busKnown = [&](const std::string& path) { return path == "bus:/" || m.busByPath.contains(path) || newBuses.contains(path); };
    for (const auto& b : manifest.buses) {
        if (b.path.rfind("bus:/", 0) != 0 || b.path.size() <= 5 || b.path.back() == '/')
            return fail(Result::ERR_FORMAT, "bus " + Quote(b.path) + ": property \"path\" must start with \"bus:/\" and name a bus");
        if (busKnown(b.path))
            return fail(Result::ERR_FORMAT, "bus " + Quote(b.path) + ": property \"path\": defined twice");
        newBuses[b.path] = 0;
    }
    for (const auto& v : manifest.vcas) {
        if (v.path.rfind("vca:/", 0) != 0 || m.vcaByPath.contains(v.path))
            return fail(Result::ERR_FORMAT, "VCA " + Quote(v.path) + ": property \"path\" must start with \"vca:/\" and be new");
        for (const auto& b : v.buses)
            if (!busKnown(b))
                return fail(Result::ERR_FORMAT, "VCA " + Quote(v.path) + ": property \"buses\": no bus " + Quote(b));
    }
    std::unordered_map<std::string, int> newEvents;
    auto eventKnown = [&](const std::string& path) { return m.eventByPath.contains(path) || newEvents.contains(path); };
    for (const auto& s : manifest.snapshots) {
        if (s.path.rfind("snapshot:/", 0) != 0 || eventKnown(s.path))
            return fail(Result::ERR_FORMAT, "snapshot " + Quote(s.path) + ": property \"path\" must start with \"snapshot:/\" and be new");
        if (!(s.fadeIn >= 0 && s.fadeIn <= 60) || !(s.fadeOut >= 0 && s.fadeOut <= 60))
            return fail(Result::ERR_FORMAT, "snapshot " + Quote(s.path) + ": property \"fadeIn\"/\"fadeOut\" outside 0 to 60 seconds");
        for (const auto& o : s.overrides) {
            if (!busKnown(o.bus))
                return fail(Result::ERR_FORMAT, "snapshot " + Quote(s.path) + ": property \"bus\": no bus " + Quote(o.bus));
            if (!(o.volume >= 0 && o.volume <= 4) || !(o.lowpass >= 0 && o.lowpass <= openCutoff))
                return fail(Result::ERR_FORMAT, "snapshot " + Quote(s.path) + ": bus " + Quote(o.bus) +
                                                    ": property \"volume\" or \"lowpass\" out of range");
        }
        newEvents[s.path] = 0;
    }
    std::vector<std::string> sampleNames;
    for (const auto& e : manifest.events) {
        const std::string name = "event " + Quote(e.path) + ": ";
        if (e.path.rfind("event:/", 0) != 0 || e.path.size() <= 7)
            return fail(Result::ERR_FORMAT, name + "property \"path\" must start with \"event:/\"");
        if (eventKnown(e.path))
            return fail(Result::ERR_FORMAT, name + "property \"path\": defined twice");
        if (!busKnown(e.bus))
            return fail(Result::ERR_FORMAT, name + "property \"bus\": no bus " + Quote(e.bus));
        if (!(e.minDistance >= 0) || !(e.maxDistance > e.minDistance) || !std::isfinite(e.maxDistance))
            return fail(Result::ERR_FORMAT, name + "property \"maxDistance\" must exceed \"minDistance\" (0 or more)");
        if (!(e.fadeOut >= 0 && e.fadeOut <= 60))
            return fail(Result::ERR_FORMAT, name + "property \"fadeOut\" outside 0 to 60 seconds");
        if (e.parameters.size() > static_cast<std::size_t>(maxParameters))
            return fail(Result::ERR_FORMAT, name + "property \"parameters\": more than " + std::to_string(maxParameters));
        for (std::size_t i = 0; i < e.parameters.size(); ++i) {
            const auto& p = e.parameters[i];
            if (p.name.empty() || !ValidParameterRange(p))
                return fail(Result::ERR_FORMAT, name + "parameter " + Quote(p.name) +
                                                    ": needs a name and \"minimum\" <= \"default\" <= \"maximum\"");
            for (std::size_t j = 0; j < i; ++j)
                if (e.parameters[j].name == p.name)
                    return fail(Result::ERR_FORMAT, name + "parameter " + Quote(p.name) + ": defined twice");
        }
        for (std::size_t t = 0; t < e.tracks.size(); ++t) {
            const auto& track = e.tracks[t];
            const std::string trackName = name + "track " + std::to_string(t) + ": ";
            if (!SafeSampleName(track.sample))
                return fail(Result::ERR_FORMAT, trackName + "property \"sample\": " + Quote(track.sample) +
                                                    " is not a plain name inside the folder \"Samples\"");
            if (!(track.start >= 0 && track.start <= 3600000) || !(track.gain >= 0 && track.gain <= 16))
                return fail(Result::ERR_FORMAT, trackName + "property \"start\" or \"gain\" out of range");
            if (std::find(sampleNames.begin(), sampleNames.end(), track.sample) == sampleNames.end())
                sampleNames.push_back(track.sample);
        }
        for (const auto& a : e.automation) {
            const std::string what = name + "automation of " + Quote(a.parameter) + ": ";
            bool found = false;
            for (const auto& p : e.parameters)
                found = found || p.name == a.parameter;
            if (!found)
                return fail(Result::ERR_FORMAT, what + "property \"parameter\": the event has no such parameter");
            if (a.target != "gain" && a.target != "lowpass")
                return fail(Result::ERR_FORMAT, what + "property \"target\": " + Quote(a.target) + " is not \"gain\" or \"lowpass\"");
            if (a.target == "gain" && (a.track < 0 || static_cast<std::size_t>(a.track) >= e.tracks.size()))
                return fail(Result::ERR_FORMAT, what + "property \"track\": no track " + std::to_string(a.track));
            if (a.points.empty())
                return fail(Result::ERR_FORMAT, what + "property \"points\" is empty");
            for (std::size_t i = 0; i < a.points.size(); ++i) {
                const auto& p = a.points[i];
                const float top = a.target == "gain" ? 16.0f : openCutoff;
                if (!std::isfinite(p.value) || !(p.level >= 0 && p.level <= top) || (i > 0 && p.value < a.points[i - 1].value))
                    return fail(Result::ERR_FORMAT, what + "property \"points\": point " + std::to_string(i) +
                                                        " out of range or out of order");
            }
        }
        newEvents[e.path] = 0;
    }
    const std::filesystem::path samples = std::filesystem::path(sampleFolder) / "Samples";
    for (const auto& s : sampleNames) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(samples / s, ec))
            return fail(Result::ERR_FILE_NOTFOUND, "sample " + Quote(s) + ": no file " + (samples / s).string());
    }

    auto state = std::make_unique<BankState>();
    state->file = std::string(bankFile);
    state->decompress = flags == LoadBankFlags::DECOMPRESS_SAMPLES;
    std::unordered_map<std::string, Sample*> sampleByName;
    for (const auto& s : sampleNames) {
        auto sample = std::make_unique<Sample>();
        sample->name = s;
        sample->file = samples / s;
        sampleByName[s] = sample.get();
        state->samples.push_back(std::move(sample));
    }
    std::lock_guard guard(m.lock);
    for (const auto& b : manifest.buses)
        m.AddBus(b.path);
    for (const auto& v : manifest.vcas) {
        const int index = static_cast<int>(m.vcas.size());
        m.vcas.push_back(VcaState{v.path, 1.0f});
        m.vcaByPath[v.path] = index;
        for (const auto& b : v.buses)
            m.buses[static_cast<std::size_t>(m.busByPath.at(b))].vcas.push_back(index);
    }
    for (const auto& s : manifest.snapshots) {
        auto def = std::make_unique<EventDef>();
        def->path = s.path;
        def->snapshot = true;
        def->fadeIn = s.fadeIn;
        def->fadeOut = s.fadeOut;
        for (const auto& o : s.overrides)
            def->overrides.push_back(OverrideDef{m.AddBus(o.bus), o.volume, o.lowpass});
        m.eventByPath[s.path] = static_cast<int>(m.events.size());
        m.events.push_back(std::move(def));
    }
    for (const auto& e : manifest.events) {
        auto def = std::make_unique<EventDef>();
        def->path = e.path;
        def->bus = m.AddBus(e.bus);
        def->is3D = e.is3D;
        def->minDistance = e.minDistance;
        def->maxDistance = e.maxDistance;
        def->fadeOut = e.fadeOut;
        def->loop = e.loop;
        def->parameters = e.parameters;
        for (const auto& t : e.tracks)
            def->tracks.push_back(TrackDef{sampleByName.at(t.sample), t.start, t.gain, t.loop});
        for (const auto& a : e.automation) {
            const bool lowpass = a.target == "lowpass";
            def->automation.push_back(AutomationDef{def->FindParameter(a.parameter), lowpass ? -1 : a.track, a.points});
            def->hasLowpass = def->hasLowpass || lowpass;
        }
        m.eventByPath[e.path] = static_cast<int>(m.events.size());
        m.events.push_back(std::move(def));
    }
    m.banks.push_back(std::move(state));
    bank->system = this;
    bank->index = static_cast<int>(m.banks.size() - 1);
    return Result::OK;
}

// ---- Bank

Result Bank::LoadSampleData()
{
    if (!IsValid())
        return Result::ERR_INVALID_HANDLE;
    System::Impl& m = *system->impl;
    {
        std::lock_guard guard(m.lock);
        BankState& b = *m.banks[static_cast<std::size_t>(index)];
        if (b.state != LoadingState::UNLOADED)
            return Result::OK;
        b.state = LoadingState::LOADING;
    }
    {
        std::lock_guard guard(m.loaderLock);
        m.loaderQueue.push_back(index);
    }
    m.loaderWake.notify_all();
    return Result::OK;
}

Result Bank::GetSampleLoadingState(LoadingState* state) const
{
    if (!IsValid())
        return Result::ERR_INVALID_HANDLE;
    std::lock_guard guard(system->impl->lock);
    const BankState& b = *system->impl->banks[static_cast<std::size_t>(index)];
    if (state)
        *state = b.state;
    return b.state == LoadingState::ERROR ? b.failure : Result::OK;
}

std::string Bank::GetLoadingError() const
{
    if (!IsValid())
        return {};
    std::lock_guard guard(system->impl->lock);
    return system->impl->banks[static_cast<std::size_t>(index)]->error;
}

Result Bank::GetPath(std::string* path) const
{
    if (!IsValid() || !path)
        return Result::ERR_INVALID_HANDLE;
    std::lock_guard guard(system->impl->lock);
    *path = system->impl->banks[static_cast<std::size_t>(index)]->file;
    return Result::OK;
}

// ---- Buses and VCAs

Result Bus::SetVolume(float volume)
{
    if (!IsValid())
        return Result::ERR_INVALID_HANDLE;
    if (!(volume >= 0) || !std::isfinite(volume))
        return Result::ERR_INVALID_PARAM;
    std::lock_guard guard(system->impl->lock);
    system->impl->buses[static_cast<std::size_t>(index)].volume = volume;
    return Result::OK;
}

Result Bus::GetVolume(float* volume) const
{
    if (!IsValid() || !volume)
        return Result::ERR_INVALID_HANDLE;
    std::lock_guard guard(system->impl->lock);
    *volume = system->impl->buses[static_cast<std::size_t>(index)].volume;
    return Result::OK;
}

Result Bus::GetPath(std::string* path) const
{
    if (!IsValid() || !path)
        return Result::ERR_INVALID_HANDLE;
    std::lock_guard guard(system->impl->lock);
    *path = system->impl->buses[static_cast<std::size_t>(index)].path;
    return Result::OK;
}

Result VCA::SetVolume(float volume)
{
    if (!IsValid())
        return Result::ERR_INVALID_HANDLE;
    if (!(volume >= 0) || !std::isfinite(volume))
        return Result::ERR_INVALID_PARAM;
    std::lock_guard guard(system->impl->lock);
    system->impl->vcas[static_cast<std::size_t>(index)].volume = volume;
    return Result::OK;
}

Result VCA::GetVolume(float* volume) const
{
    if (!IsValid() || !volume)
        return Result::ERR_INVALID_HANDLE;
    std::lock_guard guard(system->impl->lock);
    *volume = system->impl->vcas[static_cast<std::size_t>(index)].volume;
    return Result::OK;
}

// ---- Event descriptions

namespace {
const EventDef* Def(System::Impl& m, int event) { return m.events[static_cast<std::size_t>(event)].get(); }
} // namespace

Result EventDescription::CreateInstance(EventInstance* instance) const
{
    if (!instance)
        return Result::ERR_INVALID_PARAM;
    *instance = EventInstance{};
    if (!IsValid())
        return Result::ERR_INVALID_HANDLE;
    System::Impl& m = *system->impl;
    std::lock_guard guard(m.lock);
    for (std::size_t slot = 0; slot < m.instances.size(); ++slot) {
        Instance& i = m.instances[slot];
        if (i.used)
            continue;
        const uint32_t generation = i.generation;
        i = Instance{};
        i.generation = generation;
        i.used = true;
        i.def = Def(m, event);
        i.minDistance = i.def->minDistance;
        i.maxDistance = i.def->maxDistance;
        i.fade = i.def->snapshot ? 0.0f : 1.0f;
        for (std::size_t p = 0; p < i.def->parameters.size(); ++p)
            i.parameters[p] = i.def->parameters[p].defaultValue;
        ++m.liveInstances;
        instance->system = system;
        instance->slot = static_cast<uint32_t>(slot);
        instance->generation = generation;
        return Result::OK;
    }
    return Result::ERR_MEMORY;
}

Result EventDescription::GetLength(int* milliseconds) const
{
    if (!IsValid() || !milliseconds)
        return Result::ERR_INVALID_HANDLE;
    std::lock_guard guard(system->impl->lock);
    *milliseconds = static_cast<int>(Def(*system->impl, event)->LengthFrames(1000));
    return Result::OK;
}

Result EventDescription::GetPath(std::string* path) const
{
    if (!IsValid() || !path)
        return Result::ERR_INVALID_HANDLE;
    *path = Def(*system->impl, event)->path;
    return Result::OK;
}

Result EventDescription::GetMinimumDistance(float* metres) const
{
    if (!IsValid() || !metres)
        return Result::ERR_INVALID_HANDLE;
    *metres = Def(*system->impl, event)->minDistance;
    return Result::OK;
}

Result EventDescription::GetMaximumDistance(float* metres) const
{
    if (!IsValid() || !metres)
        return Result::ERR_INVALID_HANDLE;
    *metres = Def(*system->impl, event)->maxDistance;
    return Result::OK;
}

Result EventDescription::GetParameterCount(int* count) const
{
    if (!IsValid() || !count)
        return Result::ERR_INVALID_HANDLE;
    *count = static_cast<int>(Def(*system->impl, event)->parameters.size());
    return Result::OK;
}

Result EventDescription::GetParameterDescriptionByIndex(int index, ParameterDescription* parameter) const
{
    if (!IsValid() || !parameter)
        return Result::ERR_INVALID_HANDLE;
    const EventDef* def = Def(*system->impl, event);
    if (index < 0 || static_cast<std::size_t>(index) >= def->parameters.size())
        return Result::ERR_INVALID_PARAM;
    const auto& p = def->parameters[static_cast<std::size_t>(index)];
    *parameter = ParameterDescription{p.name, index, p.minimum, p.maximum, p.defaultValue};
    return Result::OK;
}

Result EventDescription::GetParameterDescriptionByName(std::string_view name, ParameterDescription* parameter) const
{
    if (!IsValid() || !parameter)
        return Result::ERR_INVALID_HANDLE;
    const int index = Def(*system->impl, event)->FindParameter(name);
    return index < 0 ? Result::ERR_EVENT_NOTFOUND : GetParameterDescriptionByIndex(index, parameter);
}

Result EventDescription::IsSnapshot(bool* snapshot) const
{
    if (!IsValid() || !snapshot)
        return Result::ERR_INVALID_HANDLE;
    *snapshot = Def(*system->impl, event)->snapshot;
    return Result::OK;
}

// ---- Event instances: each call resolves the handle under the lock and fails when stale.

#define AUDIO_INSTANCE(inst)                                               \
    if (!system)                                                           \
        return Result::ERR_INVALID_HANDLE;                                 \
    std::lock_guard guard(system->impl->lock);                             \
    Instance* inst = system->impl->Resolve(slot, generation);              \
    if (!inst)                                                             \
        return Result::ERR_INVALID_HANDLE

bool EventInstance::IsValid() const
{
    if (!system)
        return false;
    std::lock_guard guard(system->impl->lock);
    return system->impl->Resolve(slot, generation) != nullptr;
}

Result EventInstance::GetDescription(EventDescription* description) const
{
    if (!description)
        return Result::ERR_INVALID_PARAM;
    AUDIO_INSTANCE(i);
    const auto& events = system->impl->events;
    for (std::size_t e = 0; e < events.size(); ++e)
        if (events[e].get() == i->def) {
            description->system = system;
            description->event = static_cast<int>(e);
        }
    return Result::OK;
}

Result EventInstance::Set3DAttributes(const Attributes3D& attributes)
{
    AUDIO_INSTANCE(i);
    i->attributes = attributes;
    return Result::OK;
}

Result EventInstance::Get3DAttributes(Attributes3D* attributes) const
{
    if (!attributes)
        return Result::ERR_INVALID_PARAM;
    AUDIO_INSTANCE(i);
    *attributes = i->attributes;
    return Result::OK;
}

Result EventInstance::SetVolume(float volume)
{
    if (!(volume >= 0) || !std::isfinite(volume))
        return Result::ERR_INVALID_PARAM;
    AUDIO_INSTANCE(i);
    i->volume = volume;
    return Result::OK;
}

Result EventInstance::GetVolume(float* volume) const
{
    if (!volume)
        return Result::ERR_INVALID_PARAM;
    AUDIO_INSTANCE(i);
    *volume = i->volume;
    return Result::OK;
}

Result EventInstance::Start()
{
    AUDIO_INSTANCE(i);
    if (i->state != PlaybackState::STOPPED && i->state != PlaybackState::STARTING)
        i->position = 0; // a start while playing restarts the timeline
    i->state = PlaybackState::PLAYING;
    if (!i->def->snapshot)
        i->fade = 1.0f;
    i->lowpassState[0] = i->lowpassState[1] = 0;
    return Result::OK;
}

Result EventInstance::Stop(StopMode mode)
{
    AUDIO_INSTANCE(i);
    if (i->state == PlaybackState::STOPPED)
        return Result::OK;
    const bool fades = i->def->snapshot ? i->def->fadeOut > 0 && i->fade > 0 : i->def->fadeOut > 0;
    if (mode == StopMode::IMMEDIATE || !fades) {
        i->state = PlaybackState::STOPPED;
        i->position = 0;
    } else {
        i->state = PlaybackState::STOPPING;
    }
    if (i->state == PlaybackState::STOPPED && i->released)
        system->impl->Free(*i);
    return Result::OK;
}

Result EventInstance::Release()
{
    AUDIO_INSTANCE(i);
    i->released = true;
    if (i->state == PlaybackState::STOPPED)
        system->impl->Free(*i);
    return Result::OK;
}

Result EventInstance::SetPaused(bool paused)
{
    AUDIO_INSTANCE(i);
    i->paused = paused;
    return Result::OK;
}

Result EventInstance::GetPaused(bool* paused) const
{
    if (!paused)
        return Result::ERR_INVALID_PARAM;
    AUDIO_INSTANCE(i);
    *paused = i->paused;
    return Result::OK;
}

Result EventInstance::GetPlaybackState(PlaybackState* state) const
{
    if (!state)
        return Result::ERR_INVALID_PARAM;
    AUDIO_INSTANCE(i);
    *state = i->state;
    return Result::OK;
}

Result EventInstance::SetTimelinePosition(int milliseconds)
{
    if (milliseconds < 0)
        return Result::ERR_INVALID_PARAM;
    AUDIO_INSTANCE(i);
    i->position = static_cast<int64_t>(milliseconds) * system->impl->rate / 1000;
    return Result::OK;
}

Result EventInstance::GetTimelinePosition(int* milliseconds) const
{
    if (!milliseconds)
        return Result::ERR_INVALID_PARAM;
    AUDIO_INSTANCE(i);
    *milliseconds = static_cast<int>(i->position * 1000 / system->impl->rate);
    return Result::OK;
}

Result EventInstance::SetProperty(EventProperty property, float value)
{
    if (!std::isfinite(value) || value < 0)
        return Result::ERR_INVALID_PARAM;
    AUDIO_INSTANCE(i);
    (property == EventProperty::MINIMUM_DISTANCE ? i->minDistance : i->maxDistance) = value;
    return Result::OK;
}

Result EventInstance::GetProperty(EventProperty property, float* value) const
{
    if (!value)
        return Result::ERR_INVALID_PARAM;
    AUDIO_INSTANCE(i);
    *value = property == EventProperty::MINIMUM_DISTANCE ? i->minDistance : i->maxDistance;
    return Result::OK;
}

namespace {
Result SetParameter(Instance& i, int index, float value)
{
    if (index < 0 || static_cast<std::size_t>(index) >= i.def->parameters.size() || !std::isfinite(value))
        return Result::ERR_INVALID_PARAM;
    const auto& p = i.def->parameters[static_cast<std::size_t>(index)];
    i.parameters[index] = std::clamp(value, p.minimum, p.maximum);
    return Result::OK;
}
} // namespace

Result EventInstance::SetParameterValue(std::string_view name, float value)
{
    AUDIO_INSTANCE(i);
    const int index = i->def->FindParameter(name);
    return index < 0 ? Result::ERR_EVENT_NOTFOUND : SetParameter(*i, index, value);
}

Result EventInstance::SetParameterValueByIndex(int index, float value)
{
    AUDIO_INSTANCE(i);
    return SetParameter(*i, index, value);
}

Result EventInstance::GetParameterValue(std::string_view name, float* value) const
{
    if (!value)
        return Result::ERR_INVALID_PARAM;
    AUDIO_INSTANCE(i);
    const int index = i->def->FindParameter(name);
    if (index < 0)
        return Result::ERR_EVENT_NOTFOUND;
    *value = i->parameters[index];
    return Result::OK;
}

Result EventInstance::GetParameterValueByIndex(int index, float* value) const
{
    if (!value)
        return Result::ERR_INVALID_PARAM;
    AUDIO_INSTANCE(i);
    if (index < 0 || static_cast<std::size_t>(index) >= i->def->parameters.size())
        return Result::ERR_INVALID_PARAM;
    *value = i->parameters[index];
    return Result::OK;
}

Result EventInstance::GetParameter(std::string_view name, ParameterInstance* parameter) const
{
    if (!parameter)
        return Result::ERR_INVALID_PARAM;
    parameter->Clear();
    AUDIO_INSTANCE(i);
    const int index = i->def->FindParameter(name);
    if (index < 0)
        return Result::ERR_EVENT_NOTFOUND;
    parameter->instance = *this;
    parameter->index = index;
    return Result::OK;
}

#undef AUDIO_INSTANCE

Result ParameterInstance::GetDescription(ParameterDescription* parameter) const
{
    EventDescription description;
    if (const Result r = instance.GetDescription(&description); r != Result::OK)
        return r;
    return description.GetParameterDescriptionByIndex(index, parameter);
}

Result ParameterInstance::SetValue(float value) { return instance.SetParameterValueByIndex(index, value); }
Result ParameterInstance::GetValue(float* value) const { return instance.GetParameterValueByIndex(index, value); }

} // namespace Audio
