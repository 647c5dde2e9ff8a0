/*
 * Runs the audio system from set-up to release: it opens the output, loads banks into lookup
 * tables, and trades state between the main thread and the mixer. Initialize must come before
 * banks, rendering or updates. LoadBankMemory checks a whole manifest, adds its buses, VCAs and
 * events, then leaves a new bus graph for the mixer to collect. Under one lock, Send passes
 * main-thread changes to the voices, the mixer runs, and Receive brings progress back. That
 * exchange is driven by the device callback, by Render, or by Update when no device opened.
 */
#include "System.h"

#include "BankManifest.h"
#include "SystemImpl.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace Audio {

namespace {

// Accepts a relative name with forward slashes, so subfolders are allowed: "steps/left.wav"
// passes, while "../left.wav", "/left.wav" and "C:left.wav" are refused. It judges the text alone
// and doesn't touch the disk.
bool SafeSampleName(const std::string& name)
{
    if (name.empty() || name.find('\\') != std::string::npos || name.find(':') != std::string::npos ||
        name.find('\0') != std::string::npos || name.front() == '/')
        return false;
    const std::filesystem::path p(name);
    if (p.is_absolute() || p.has_root_name())
        return false;
    // Compares whole path parts, so "a..b.wav" passes although it contains two dots.
    for (const auto& part : p)
        if (part == ".." || part == ".")
            return false;
    return true;
}

} // namespace

// Returns the index of a bus, creating it and any missing ancestors by recursion. The path must
// start with "bus:/", since the recursion ends at that root. For "bus:/Music/Drums" the last slash
// is at 10, giving the parent "bus:/Music"; there it is at 4, giving the root.
int System::Impl::AddBus(const std::string& path)
{
    if (auto found = busByPath.find(path); found != busByPath.end())
        return found->second;
    int parent = -1;
    if (path != "bus:/") {
        const std::size_t slash = path.find_last_of('/');
        parent = AddBus(slash <= 4 ? std::string("bus:/") : path.substr(0, slash));
    }
    // The parent was added by the call above, so a parent's index is lower than its children's.
    // Volumes aren't extended here; InstallBuses does that under the lock.
    buses.push_back(BusInfo{path, parent, {}});
    busByPath[path] = static_cast<int>(buses.size() - 1);
    return static_cast<int>(buses.size() - 1);
}

// Builds a complete graph from the main thread's tables, allocating the buffers up front so that
// the exchange only has to swap a pointer.
std::unique_ptr<MixGraph> System::Impl::BuildGraph() const
{
    auto graph = std::make_unique<MixGraph>();
    graph->buses.resize(buses.size());
    for (std::size_t b = 0; b < buses.size(); ++b) {
        graph->buses[b].parent = buses[b].parent;
        graph->buses[b].vcas = buses[b].vcas;
        // Room for 1024 stereo frames, which is 2048 floats.
        graph->buses[b].buffer.assign(2 * maxBlock, 0.0f);
        // While a bank is being installed the bus table is already longer than busVolumes, so the
        // new buses start at full volume.
        graph->buses[b].volume = b < busVolumes.size() ? busVolumes[b] : 1.0f;
    }
    graph->vcaVolumes.resize(vcaPaths.size(), 1.0f);
    std::copy(vcaVolumes.begin(), vcaVolumes.end(), graph->vcaVolumes.begin());
    return graph;
}

// Turns a handle's slot and generation into its record, or null when the slot is out of range,
// unused or reused. A handle made at generation 1 stops matching once Free raises the slot to 2,
// even after another instance takes the slot.
Instance* System::Impl::Resolve(uint32_t slot, uint32_t generation)
{
    if (slot >= instances.size())
        return nullptr;
    Instance& i = instances[slot];
    return i.used && i.generation == generation ? &i : nullptr;
}

// Call once per live instance and with the lock held: a second call would lower the live count
// again. Raising the generation is what cuts off old handles.
void System::Impl::Free(Instance& i)
{
    i.used = false;
    ++i.generation;
    --liveInstances;
}

// First half of an exchange; the caller holds the lock and mixes before letting go. Main-thread
// state goes to the voices, except that the fields the mixer itself advances are copied only when
// marked as edited.
void System::Impl::Send()
{
    // The graph goes in first so that the volumes below land in the new one. The old one is parked
    // in retiredGraph for InstallBuses to free, which keeps that work off the audio thread.
    if (pendingGraph)
        retiredGraph = mixer.Replace(std::move(pendingGraph));
    MixGraph& graph = mixer.Graph();
    // Indexing busVolumes by the graph's size holds because InstallBuses replaces the volumes and
    // the pending graph in the same locked step.
    for (std::size_t b = 0; b < graph.buses.size(); ++b)
        graph.buses[b].volume = busVolumes[b];
    std::copy(vcaVolumes.begin(), vcaVolumes.end(), graph.vcaVolumes.begin());
    mixer.Listener() = listener;
    std::vector<Voice>& voices = mixer.Voices();
    for (std::size_t slot = 0; slot < instances.size(); ++slot) {
        Instance& i = instances[slot];
        Voice& v = voices[slot];
        // Copies just the shared VoiceControl part. Unused slots are copied too, since this is how
        // a voice learns that its instance was freed.
        static_cast<VoiceControl&>(v) = i;
        if (!i.used)
            continue;
        // A callback that missed the lock moves the voice on without telling the instance. If the
        // instance still says 48000 and the voice has reached 49024, an unmarked copy would rewind
        // it by 1024 frames.
        if (i.edits & EditState)
            v.state = i.state;
        if (i.edits & EditPosition)
            v.position = i.position;
        if (i.edits & EditFade)
            v.fade = i.fade;
        // Clears the filter's history for both channels, so nothing of the earlier sound carries
        // over into the new one.
        if (i.edits & EditFilter)
            v.lowpassState[0] = v.lowpassState[1] = 0;
        // Each edit is handed over once; a mark left standing would overwrite the mixer's progress
        // at the next exchange.
        i.edits = 0;
    }
}

// Second half of an exchange, under the same lock hold as Send. Were the lock dropped between
// them, an edit made during the mix would be overwritten here.
void System::Impl::Receive()
{
    const std::vector<Voice>& voices = mixer.Voices();
    for (std::size_t slot = 0; slot < instances.size(); ++slot) {
        Instance& i = instances[slot];
        if (!i.used)
            continue;
        const Voice& v = voices[slot];
        i.state = v.state;
        i.position = v.position;
        i.fade = v.fade;
        // Release alone doesn't free a sounding instance: the slot comes back only when the voice
        // has stopped as well. The voice's own used flag follows at the next Send.
        if (i.state == PlaybackState::STOPPED && i.released)
            Free(i);
    }
}

// Waits for the lock, which Render and Update can afford; the device callback uses a try-lock
// instead.
void System::Impl::MixLocked(float* out, int frames)
{
    std::lock_guard guard(lock);
    Send();
    mixer.Mix(out, frames);
    Receive();
}

// Runs on SDL's audio thread and so doesn't wait for the main thread. If the lock is taken, it
// mixes from the voices as the last exchange left them, and edits arrive at a later callback. With
// a device open neither Render nor Update mixes, so they don't compete for the voices.
void System::Impl::Callback(void* user, Uint8* stream, int bytes)
{
    auto* self = static_cast<Impl*>(user);
    auto* out = reinterpret_cast<float*>(stream);
    // A stereo float frame takes 8 bytes, so 8192 bytes make 1024 frames.
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    if (std::unique_lock guard(self->lock, std::try_to_lock); guard.owns_lock()) {
        self->Send();
        self->mixer.Mix(out, frames);
        self->Receive();
    } else {
        self->mixer.Mix(out, frames);
        self->callbacksOnOwnState.fetch_add(1, std::memory_order_relaxed);
    }
    // Relaxed order is enough because the counters publish no other data.
    self->callbacks.fetch_add(1, std::memory_order_relaxed);
}

System::System() : impl(std::make_unique<Impl>(*this)) {}
// Defined here, where SystemImpl.h has completed Impl, because unique_ptr needs the full type to
// destroy it.
System::~System() = default;

// The caller owns the new System and ends it with Release, which deletes it. Initialize is a
// separate step, so the format can be set in between.
Result System::Create(System** system)
{
    if (!system)
        return Result::ERR_INVALID_PARAM;
    *system = new System();
    return Result::OK;
}

// The core is a member of this System, so the pointer dies with it and must not be deleted.
Result System::GetCoreSystem(CoreSystem** coreSystem)
{
    if (!coreSystem)
        return Result::ERR_INVALID_PARAM;
    *coreSystem = &core;
    return Result::OK;
}

// Initialize reads the rate once, so a later call doesn't change the running output. A rate of 0
// is stored as it is and stands for the default; both accepted speaker modes end up as stereo.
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

// Reports the rate asked for, which can differ from what the device granted; System::GetOutputRate
// gives the mixer's rate. Either pointer may be null.
Result CoreSystem::GetSoftwareFormat(int* rate, SpeakerMode* speakerMode) const
{
    if (rate)
        *rate = sampleRate == 0 ? defaultSampleRate : sampleRate;
    if (speakerMode)
        *speakerMode = mode;
    return Result::OK;
}

// A device that won't open is not an error here: the reason goes to deviceError, the result is
// still OK, and Update drives the mixer. maxChannels fixes the number of instance slots, with one
// voice for each.
Result System::Initialize(int maxChannels, StudioInitFlags, InitFlags, void*)
{
    if (initialized)
        return Result::ERR_INITIALIZED;
    if (maxChannels <= 0 || maxChannels > 4096)
        return Result::ERR_INVALID_PARAM;
    Impl& m = *impl;
    int rate = core.sampleRate == 0 ? defaultSampleRate : core.sampleRate;
    m.instances.resize(static_cast<std::size_t>(maxChannels));
    m.silence.assign(2 * maxBlock, 0.0f);
    // The root goes in first and gets index 0, matching the single volume assigned below.
    m.AddBus("bus:/");
    m.busVolumes.assign(1, 1.0f);
    if (outputMode == OutputMode::Device) {
        if (forceDeviceFailure) {
            deviceError = "the device was refused for a test";
        } else if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            deviceError = SDL_GetError();
        } else {
            m.sdlAudio = true;
            SDL_AudioSpec want{};
            SDL_AudioSpec have{};
            want.freq = rate;
            want.format = AUDIO_F32SYS;
            want.channels = 2;
            want.samples = maxBlock;
            want.callback = &Impl::Callback;
            want.userdata = impl.get();
            // Only the frequency may differ from the request; SDL converts the sample format and
            // channel count if the hardware needs others. The mixer must therefore be set up with
            // have.freq.
            m.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
            if (m.device == 0)
                deviceError = SDL_GetError();
            else
                rate = have.freq;
        }
        m.lastClock = std::chrono::steady_clock::now();
    }
    m.mixer.Initialize(rate, maxChannels, m.BuildGraph());
    m.loader.Start();
    initialized = true;
    // SDL opens a device paused, so no callback can reach the mixer before this line. Starting it
    // any earlier would let one run on a mixer without voices or graph.
    if (m.device != 0)
        SDL_PauseAudioDevice(m.device, 0);
    return Result::OK;
}

// Destroys the System itself, so the pointer and every handle made from it are dead afterwards.
// The device closes first because its callback uses impl, and the loader stops before the samples
// it fills are destroyed.
Result System::Release()
{
    Impl& m = *impl;
    if (m.device != 0)
        SDL_CloseAudioDevice(m.device);
    // Checked apart from the device, since the subsystem may have started even though opening the
    // device failed.
    if (m.sdlAudio)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m.loader.Stop();
    delete this;
    return Result::OK;
}

bool System::HasDevice() const { return impl->device != 0; }
int System::GetOutputRate() const { return impl->mixer.Rate(); }

int System::GetLiveInstanceCount() const
{
    std::lock_guard guard(impl->lock);
    return impl->liveInstances;
}

// Pull mode only. The buffer must hold two floats per frame, and the lock is held for the whole
// mix.
Result System::Render(float* out, int frames)
{
    if (!initialized)
        return Result::ERR_UNINITIALIZED;
    if (outputMode != OutputMode::Pull || !out || frames < 0)
        return Result::ERR_INVALID_PARAM;
    impl->MixLocked(out, frames);
    return Result::OK;
}

// With an open device this has nothing to mix, because the callback does the exchanges.
Result System::Update()
{
    if (!initialized)
        return Result::ERR_UNINITIALIZED;
    // A set failure is returned once and then cleared; that call does no mixing, and the time it
    // skipped is picked up by the next.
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
        // Caps the catch-up at half a second: at 48000 Hz a 3 second stall yields 24000 frames,
        // and the rest is dropped because lastClock jumps to now.
        int frames = static_cast<int>(std::min(seconds, 0.5) * m.mixer.Rate());
        // When less than one frame has passed the clock stays put, so very frequent calls add up
        // instead of losing their time.
        if (frames > 0) {
            m.lastClock = now;
            while (frames > 0) {
                // The scratch buffer holds one block, so 24000 frames become 23 blocks of 1024 and
                // one of 448. Each block overwrites the last, as nobody hears the output.
                const int n = std::min(frames, maxBlock);
                m.MixLocked(m.silence.data(), n);
                frames -= n;
            }
        }
    }
    return Result::OK;
}

void System::HoldSampleLoading(bool hold) { impl->loader.Hold(hold); }

void System::WaitForSampleLoading() { impl->loader.WaitUntilIdle(); }

// A device callback that arrives while work runs fails its try-lock and is counted in
// callbacksOnOwnState.
void System::WhileHoldingTheLock(const std::function<void()>& work)
{
    std::lock_guard guard(impl->lock);
    work();
}

System::CallbackCounts System::GetCallbackCounts() const
{
    // The two counters are read separately, so a callback may land between the reads.
    return {impl->callbacks.load(std::memory_order_relaxed), impl->callbacksOnOwnState.load(std::memory_order_relaxed)};
}

// There is one listener, number 0. The mixer sees the new attributes at the next exchange.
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

// Finds snapshots as well as events, as both share one table. The output is reset before the
// lookup, so a failed call leaves an invalid handle rather than an old one.
Result System::GetEvent(std::string_view path, EventDescription* description)
{
    if (!description)
        return Result::ERR_INVALID_PARAM;
    *description = EventDescription{};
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
    const auto found = impl->vcaByPath.find(std::string(path));
    if (found == impl->vcaByPath.end())
        return Result::ERR_EVENT_NOTFOUND;
    vca->system = this;
    vca->index = found->second;
    return Result::OK;
}

namespace {

// Cuts text from a bank to 64 characters, so a huge name can't swell an error message.
std::string Quote(std::string_view text)
{
    std::string quoted(1, '"');
    quoted.append(text.substr(0, 64));
    quoted.push_back('"');
    return quoted;
}

// Refuses NaN and infinities. Equal bounds are allowed, but a default of 12 in a range of 0 to 10
// is not.
bool ValidParameterRange(const Manifest::Parameter& p)
{
    return std::isfinite(p.minimum) && std::isfinite(p.maximum) && p.minimum <= p.maximum &&
           std::isfinite(p.defaultValue) && p.defaultValue >= p.minimum && p.defaultValue <= p.maximum;
}

} // namespace

// Works in three stages: parse, check everything against the tables and the bank itself, then add.
// It creates sample records but starts no loading, so their ready flags stay false for now.
Result System::LoadBankMemory(std::span<const char> bytes, std::string_view bankFile, std::string_view sampleFolder,
                              LoadBankFlags flags, Bank* bank)
{
    if (!initialized)
        return Result::ERR_UNINITIALIZED;
    if (!bank)
        return Result::ERR_INVALID_PARAM;
    *bank = Bank{};
    const std::string where = "Bank " + Quote(bankFile) + ": ";
    // Keeps the detail in lastError while the caller gets just the code.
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
    // path tables are the main thread's alone; only the new volumes and graph pass the lock.
    std::unordered_map<std::string, int> newBuses; // path -> 0, for lookups within the bank
    // Knows the root, installed buses and those this bank has listed so far, but not merely
    // implied parents. If "bus:/Music/Drums" is all that exists, routing an event to "bus:/Music"
    // is refused.
    auto busKnown = [&](const std::string& path) { return path == "bus:/" || m.busByPath.contains(path) || newBuses.contains(path); };
    for (const auto& b : manifest.buses) {
        // The prefix alone is 5 characters, so a bank can't define the root; a trailing slash
        // would leave the last name empty.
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
        // Written as a negated range because comparisons with NaN are false, so NaN is refused
        // too.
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
        // The strict comparison keeps the distance span above zero, and a finite maximum makes the
        // minimum finite as well.
        if (!(e.minDistance >= 0) || !(e.maxDistance > e.minDistance) || !std::isfinite(e.maxDistance))
            return fail(Result::ERR_FORMAT, name + "property \"maxDistance\" must exceed \"minDistance\" (0 or more)");
        if (!(e.fadeOut >= 0 && e.fadeOut <= 60))
            return fail(Result::ERR_FORMAT, name + "property \"fadeOut\" outside 0 to 60 seconds");
        // Each voice keeps its parameter values in a fixed array of this size.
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
            // Tracks that name the same file share one Sample record.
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
            // AutomationDef::Evaluate reads the first and last points without checking, so an
            // empty curve must not get through.
            if (a.points.empty())
                return fail(Result::ERR_FORMAT, what + "property \"points\" is empty");
            for (std::size_t i = 0; i < a.points.size(); ++i) {
                const auto& p = a.points[i];
                const float top = a.target == "gain" ? 16.0f : openCutoff;
                // Equal neighbouring values are allowed and form a step: with levels 0, 0, 1 at
                // values 0, 5, 5, Evaluate gives 0 at exactly 5 and 1 just above it.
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
        // The error_code overload turns a file system error into "not found" instead of an
        // exception. Only presence is checked here, not the contents.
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
        // Tracks keep this raw pointer. It survives the moves below because only the owning
        // unique_ptr moves; the Sample stays where it is.
        sampleByName[s] = sample.get();
        state->samples.push_back(std::move(sample));
    }
    // Buses come first because VCAs, snapshots and events below resolve their paths to indices.
    for (const auto& b : manifest.buses)
        m.AddBus(b.path);
    for (const auto& v : manifest.vcas) {
        const int index = static_cast<int>(m.vcaPaths.size());
        m.vcaPaths.push_back(v.path);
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
        // AddBus serves as a lookup here: the checks above proved the bus known, so it returns an
        // existing index.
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
            // A low-pass curve acts on the whole event, so its manifest track is replaced by -1.
            // FindParameter can't fail, as the name was checked above.
            def->automation.push_back(AutomationDef{def->FindParameter(a.parameter), lowpass ? -1 : a.track, a.points});
            def->hasLowpass = def->hasLowpass || lowpass;
        }
        m.eventByPath[e.path] = static_cast<int>(m.events.size());
        m.events.push_back(std::move(def));
    }
    m.banks.push_back(std::move(state));
    InstallBuses();
    bank->system = this;
    bank->index = static_cast<int>(m.banks.size() - 1);
    return Result::OK;
}

// Copies, growth and the graph build happen before the lock is taken, leaving only swaps and moves
// inside, so a callback seldom finds it held. Existing volumes are kept and new ones start at 1.
void System::InstallBuses()
{
    Impl& m = *impl;
    std::vector<float> busVolumes = m.busVolumes;
    busVolumes.resize(m.buses.size(), 1.0f);
    std::vector<float> vcaVolumes = m.vcaVolumes;
    vcaVolumes.resize(m.vcaPaths.size(), 1.0f);
    // Every exchange copies the volumes, so the graph's own need not be current.
    std::unique_ptr<MixGraph> graph = m.BuildGraph();
    // Declared outside the locked block so that the old graphs are freed after the lock is
    // released.
    std::unique_ptr<MixGraph> unused;
    std::unique_ptr<MixGraph> retired;
    {
        std::lock_guard guard(m.lock);
        m.busVolumes.swap(busVolumes);
        m.vcaVolumes.swap(vcaVolumes);
        // Holds a graph if two banks load with no exchange between them. Dropping it loses
        // nothing, since the newer graph was built from the full tables and includes its buses.
        unused = std::move(m.pendingGraph);
        retired = std::move(m.retiredGraph);
        m.pendingGraph = std::move(graph);
    }
}

} // namespace Audio
