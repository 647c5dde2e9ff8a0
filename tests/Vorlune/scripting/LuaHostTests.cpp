// The Lua host on its own: the sandbox, calls, errors, the collector and the handles, with
// recording services and a few test types beside the host's own records.
#include "scripting/lua/CoreBindings.h"
#include "scripting/lua/LuaApi.h"
#include "scripting/lua/LuaText.h"

#include "engine/objects/ScriptObject.h"
#include "engine/output/IConsoleDisplay.h"
#include "engine/output/Out.h"

#include "FrameworkTypes.h"
#include "Reflection.h"

#include "alloc/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace LuaTesting {

using namespace Zividuz;
using namespace Zividuz::Scripting::Lua;
using Engine::LuaValue;
using Engine::ScriptObject;

// Each Describe below names this module beside the type's own name, so the three test types share
// one module of their own.
inline constexpr Reflection::Module testModule{"LuaHostTests", "1.0.0.0"};

// Script-visible test objects: they enter the table of live objects for their lifetime.
struct Base {
    // The constructor begins the life and the destructor ends it. Copying is deleted because an
    // implicit copy constructor would skip Begin, while the copy's destructor would still call
    // End.
    Base() { Engine::ScriptLives::Begin(this); }
    virtual ~Base() { Engine::ScriptLives::End(this); }
    Base(const Base&) = delete;
    Base& operator=(const Base&) = delete;
    static void Describe(Reflection::TypeBuilder<Base>& type) { type.Name("LuaTests.Base", testModule); }
    int64_t value = 0;
};
// Its life is begun and ended by Base's constructor and destructor. Base<Base>() in Describe
// states the relation to the reflection, and it is what lets a Derived object fit a slot of type
// Base.
struct Derived : Base {
    static void Describe(Reflection::TypeBuilder<Derived>& type)
    {
        type.Name("LuaTests.Derived", testModule).Base<Base>();
    }
};
// Declares no base, so it serves as the unrelated type that a Base slot must refuse.
struct Other {
    Other() { Engine::ScriptLives::Begin(this); }
    ~Other() { Engine::ScriptLives::End(this); }
    static void Describe(Reflection::TypeBuilder<Other>& type) { type.Name("LuaTests.Other", testModule); }
};

// Keeps messages in the order they arrive. Hosts made in one test share this instance, so a test
// clears the lists before it counts the messages of the next script.
struct Services : LuaHostServices {
    std::vector<std::string> errors, popups;
    void DisplayExternalScriptError(const std::string& message) override { errors.push_back(message); }
    void ShowErrorPopup(const std::string& text) override { popups.push_back(text); }
    ScriptObject EngineObject() override { return {}; }
};

// The object the "Base" entries act on.
Base* current = nullptr;

// Base.fail() throws; Base.set(n) checks its argument, then sets; Base.get() answers.
int Fail(lua_State* L)
{
    // The return type is spelled out because the body only throws, and it would otherwise be
    // deduced as void.
    return LuaApi::Entry(L, [](LuaApi&) -> int { throw std::runtime_error("the entry failed"); });
}
int Set(lua_State* L)
{
    return LuaApi::Entry(L, [L](LuaApi&) {
        // luaL_checkinteger does not return on a bad argument. It raises Lua's error, so the
        // assignment below is not reached and the old value stays.
        const lua_Integer n = luaL_checkinteger(L, 1);
        current->value = n;
        return 0;
    });
}
int Get(lua_State* L)
{
    return LuaApi::Entry(L, [L](LuaApi&) {
        // The value is pushed first and then counted: the returned 1 tells Lua how many results
        // lie on top of the stack.
        lua_pushinteger(L, current->value);
        return 1;
    });
}

// Adds the test types to the core ones, so a script here sees Vector2 as well as Base and Other.
struct TestBindings : CoreBindings {
    void Register(LuaApi& api) override
    {
        CoreBindings::Register(api);
        // "Base" is the name scripts and error messages use, while "Base_900" is what print puts
        // before a handle's address. The 0-ending entries in the list become Base.fail, Base.set
        // and Base.get.
        AddType(api, Reflection::TypeOf<Base>(), "Base", "Base_900", 0,
                {{"fail", &Fail}, {"set", &Set}, {"get", &Get}});
        // No functions of its own are listed, yet scripts can still call reserve and free on it.
        AddType(api, Reflection::TypeOf<Other>(), "Other", "Other_901", 0);
    }
};

// Receives console output for as long as it exists. Attaching in the constructor and detaching in
// the destructor keeps the output from holding a pointer to a finished test's console.
class Console : public Engine::IConsoleDisplay {
public:
    Console() { Engine::Out::AttachConsoleDisplay(this); }
    ~Console() override { Engine::Out::DetachConsoleDisplay(this); }
    // The text is copied into a string, since a view need not outlive the call.
    void Parse(std::string_view text, bool) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

// The test framework builds a fresh fixture for each test, so thing.value starts at 0 and the
// message lists start empty. The host refers to services and bindings, which are declared before
// api and therefore outlive it.
struct LuaHost : ::testing::Test {
    Services services;
    TestBindings bindings;
    Console console;
    Base thing;
    int64_t clock = 0;
    int clockReads = 0;
    std::unique_ptr<LuaApi> api;

    void SetUp() override { current = &thing; }
    void TearDown() override
    {
        // The host goes first because the entries use current without a null check. Closing the
        // state can also report leaks, which needs services still alive.
        api.reset();
        current = nullptr;
    }
    // Replaces the fixture's host. The new one is built before the old one is destroyed, and
    // references from an earlier Make or Run dangle afterwards. Anything the old host reports on
    // closing goes to the same services.
    LuaApi& Make(std::size_t cap = LuaApi::defaultMemoryCap)
    {
        api = std::make_unique<LuaApi>(
            services, bindings,
            [this] {
                // The time is whatever the test left in clock, so to the host no time passes
                // between two reads.
                ++clockReads;
                return clock;
            },
            cap);
        return *api;
    }
    LuaApi& Run(const std::string& code, std::size_t cap = LuaApi::defaultMemoryCap)
    {
        // Init's result is dropped here, so callers learn of a failure from services.errors or
        // IsFatalError. The chunk name "test" is what appears as [string "test"] in messages.
        LuaApi& host = Make(cap);
        host.Init(code, "test");
        return host;
    }
    // The value of a global as Lua's tostring gives it.
    std::string Global(const char* name)
    {
        lua_State* L = api->State();
        lua_getglobal(L, name);
        // luaL_tolstring pushes its string above the value, hence the two pops below. The text is
        // copied before them, because Lua may collect the string once it is off the stack.
        std::string text = luaL_tolstring(L, -1, nullptr);
        lua_pop(L, 2);
        return text;
    }
};

TEST_F(LuaHost, OpensOnlyTheSafeLibrariesAndLoadsTextChunksOnly)
{
    Run(R"(
        libs = tostring(io) .. tostring(os) .. tostring(package) .. tostring(debug) .. tostring(coroutine)
        files = tostring(loadfile) .. tostring(dofile)
        here = type(string) .. type(table) .. type(math) .. type(utf8) .. type(load)
        local ok, message = load(string.dump(function() return 1 end))
        binary = tostring(ok) .. " " .. message
        local f = load("return 1 + 1")
        text = f()
    )");
    // The message after << is evaluated only when the expectation fails, so errors[0] is not
    // touched while the list is empty.
    EXPECT_TRUE(services.errors.empty()) << services.errors[0];
    EXPECT_EQ(Global("libs"), "nilnilnilnilnil");
    EXPECT_EQ(Global("files"), "nilnil");
    EXPECT_EQ(Global("here"), "tabletabletabletablefunction");
    // The script passed no mode to load, so the 't' in the message shows that the host's own load
    // limits it to text.
    EXPECT_NE(Global("binary").find("attempt to load a binary chunk (mode is 't')"), std::string::npos)
        << Global("binary");
    EXPECT_EQ(Global("text"), "2");

    // A binary chunk handed to Init is refused the same way.
    LuaApi probe(services, bindings);
    // The probe only lends a state to compile in. luaL_loadstring leaves the function on the stack
    // without running it.
    lua_State* L = probe.State();
    luaL_loadstring(L, "return 1");
    std::string dumped;
    // lua_dump hands over the bytes in pieces, so the writer appends, and its 0 means go on. The
    // function stays on the stack, which is why one pop follows.
    lua_dump(
        L,
        [](lua_State*, const void* p, size_t size, void* out) {
            static_cast<std::string*>(out)->append(static_cast<const char*>(p), size);
            return 0;
        },
        &dumped, 0);
    lua_pop(L, 1);
    services.errors.clear();
    EXPECT_FALSE(Make().Init(dumped, "dumped"));
    ASSERT_EQ(services.errors.size(), 1u);
    EXPECT_NE(services.errors[0].find("attempt to load a binary chunk"), std::string::npos) << services.errors[0];
}

TEST_F(LuaHost, PrintWritesOneConsoleLineInSevenBitText)
{
    // Covers joining with a single space, an empty call, a byte above 127 and a handle. The four
    // calls must give four lines.
    Run("print(nil, true, 1.5, 'a') print() print('caf' .. string.char(233)) print(Base.reserve())");
    ASSERT_EQ(console.lines.size(), 4u);
    EXPECT_EQ(console.lines[0], "nil true 1.5 a");
    EXPECT_EQ(console.lines[1], "");
    EXPECT_EQ(console.lines[2], "caf?");
    // rfind with position 0 is a prefix test. The address after 0x differs from run to run.
    EXPECT_EQ(console.lines[3].rfind("Base_900: 0x", 0), 0u) << console.lines[3];

    EXPECT_EQ(ToLuaText("a\xC3\xA9z"), "a?z") << "one ? per UTF-16 unit";
    EXPECT_EQ(ToLuaText("\xF0\x9F\x98\x80"), "??") << "a character beyond the basic plane is two units";
    // 0xFF cannot start a UTF-8 character, so it alone becomes one ? and the byte after it is
    // kept.
    EXPECT_EQ(ToLuaText("\xFF!"), "?!");
    console.lines.clear();
    // Each two-byte character in the script's source ends up as a single ?, so five bytes print as
    // three characters.
    Run("print('\xC3\xA9t\xC3\xA9')");
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_EQ(console.lines[0], "?t?");
}

TEST_F(LuaHost, ASyntaxErrorNamesTheChunkAndNothingRunsAfterIt)
{
    EXPECT_FALSE(Make().Init("function update()\n  x = \nend", "broken.lua"));
    ASSERT_EQ(services.errors.size(), 1u);
    EXPECT_EQ(services.errors[0].rfind("[string \"broken.lua\"]:3:", 0), 0u) << services.errors[0];
    EXPECT_TRUE(api->IsFatalError());
    // Calls and collection on the failed host must stay silent, so the count below is still 1.
    api->Call("update");
    api->GC();
    EXPECT_EQ(services.errors.size(), 1u);

    // A top-level error after a global is defined: shown once, the global never runs.
    services.errors.clear();
    EXPECT_FALSE(Make().Init("function update() Base.set(7) end\nerror('top')", "top.lua"));
    ASSERT_EQ(services.errors.size(), 1u);
    EXPECT_NE(services.errors[0].find("top.lua\"]:2: top"), std::string::npos) << services.errors[0];
    api->Call("update");
    api->CallRef(api->GetGlobalRef("update"));
    EXPECT_EQ(thing.value, 0);
    EXPECT_EQ(services.errors.size(), 1u);
}

TEST_F(LuaHost, CallsPassExactlyTheirArgumentsAndIgnoreWhatIsNoFunction)
{
    // f records what reached it: how many values, the first as text, and each kind. The
    // parentheses in tostring((...)) cut the list to exactly one value, so a call without
    // arguments yields nil rather than an error.
    LuaApi& host = Run(R"(
        number = 3 tbl = {}
        function f(...) count = select('#', ...) first = tostring((...)) kinds = '' for i = 1, count do
            local v = select(i, ...) kinds = kinds .. (math.type(v) or type(v)) .. ',' end end
    )");
    host.Call("undefined");
    host.Call("number");
    host.Call("tbl");
    // -1 is also what GetGlobalRef answers for a missing name, so its result can go straight to
    // CallRef.
    host.CallRef(-1);
    EXPECT_EQ(host.GetGlobalRef("undefined"), -1);
    const int32_t f = host.GetGlobalRef("f");
    ASSERT_NE(f, -1);

    // The count says 7 but four values are given, and four arrive. 4294967295 fits Lua's signed
    // 64-bit integer and stays an integer; 18446744073709551615 exceeds its maximum and arrives as
    // a float.
    host.CallRef(f, 7, LuaValue::Nil(), LuaValue::Create(uint32_t{4294967295u}),
                 LuaValue::Create(uint64_t{18446744073709551615ull}), LuaValue::Create(true));
    EXPECT_EQ(Global("count"), "4");
    EXPECT_EQ(Global("first"), "nil");
    EXPECT_EQ(Global("kinds"), "nil,integer,float,boolean,");
    // The reverse case: one value is given but the count is 0, so the function sees none.
    host.CallRef(f, 0, LuaValue::Create(int32_t{1}));
    EXPECT_EQ(Global("count"), "0");
    LuaValue unknown;
    unknown.type = static_cast<Engine::LuaValueType>(9);
    // Two values are announced and one is pushed. The call has to pass the number really pushed,
    // so f counts 1.
    host.CallRef(f, 2, unknown, LuaValue::Create(2.5));
    EXPECT_EQ(Global("count"), "1") << "an unknown tag pushes nothing";
    host.Call("f", 1, LuaValue::Create(int64_t{-5}));
    EXPECT_EQ(Global("first"), "-5");
    EXPECT_TRUE(services.errors.empty());
    EXPECT_FALSE(host.IsFatalError());
}

TEST_F(LuaHost, AnEntrysFailureIsShownWithItsPositionOnceAndEndsTheScript)
{
    // From the chunk's top level the kind is "main".
    Run("Base.fail()");
    ASSERT_EQ(services.errors.size(), 1u);
    EXPECT_EQ(services.errors[0], "[string \"test\"]:1 main(): the entry failed");
    EXPECT_TRUE(api->IsFatalError());

    // From a function, its line; pcall cannot catch it into a script that goes on.
    services.errors.clear();
    LuaApi& host = Run("\n\n\n\n\n\n\n\n\n\n\nfunction update() Base.fail() end");
    host.CallRef(host.GetGlobalRef("update"));
    ASSERT_EQ(services.errors.size(), 1u);
    EXPECT_EQ(services.errors[0], "[string \"test\"]:12 Lua(): the entry failed");
    services.errors.clear();
    // pcall gives control back to the script, so Base.set(5) is still attempted, but it must not
    // change the value.
    LuaApi& caught = Run("function update() local ok = pcall(Base.fail) Base.set(5) end");
    caught.CallRef(caught.GetGlobalRef("update"));
    EXPECT_EQ(services.errors.size(), 1u);
    EXPECT_EQ(thing.value, 0) << "no entry works after the failure, even under pcall";
    caught.Call("update");
    EXPECT_EQ(services.errors.size(), 1u);

    // Lua's own argument check passes through the entry as Lua's message.
    services.errors.clear();
    // A table is no integer, so the error comes from Lua's check inside Set. The text lacks
    // "main()", the kind added to a C++ exception's message.
    Run("Base.set({})");
    ASSERT_EQ(services.errors.size(), 1u);
    EXPECT_NE(services.errors[0].find("bad argument #1 to 'set'"), std::string::npos) << services.errors[0];
    EXPECT_EQ(services.errors[0].find("main()"), std::string::npos);
}

TEST_F(LuaHost, AnErrorInUpdateIsShownOnceAndNothingRunsAfterIt)
{
    LuaApi& host = Run("n = 0 function update() n = n + 1 error('the update failed') end function drawUI() n = 100 end");
    // Comes after Init, once the script has defined update and drawUI, and before CallUpdate and
    // CallDrawUI are used.
    host.TakeEngineFunctions();
    // The first update sets n to 1 and fails. A second update would make it 2 and a drawUI would
    // make it 100, so the final "1" rules out both.
    for (int i = 0; i < 3; ++i) {
        host.CollectGarbageStep();
        host.CallUpdate();
        host.CallDrawUI();
    }
    ASSERT_EQ(services.errors.size(), 1u);
    EXPECT_NE(services.errors[0].find("the update failed"), std::string::npos);
    EXPECT_EQ(Global("n"), "1");
}

TEST_F(LuaHost, TheCollectorStepsWithinItsBudgetOrCollectsWholeAboveTheThreshold)
{
    // Every read of the clock moves it one millisecond on; a large heap keeps a cycle going.
    int64_t now = 0;
    int reads = 0;
    LuaApi host(services, bindings, [&] {
        ++reads;
        now += 1'000'000;
        return now;
    });
    // The 200000 tables stay reachable through keep, which gives the collector more work than a
    // few steps can finish.
    host.Init("keep = {} for i = 1, 200000 do keep[i] = {i} end", "big");
    ASSERT_TRUE(services.errors.empty());
    // The threshold itself still goes by steps; one kilobyte more brings a whole collection.
    const std::vector<std::pair<int, bool>> cases{{LuaApi::fullCollectionKilobytes, false},
                                                  {LuaApi::fullCollectionKilobytes + 1, true}};
    for (const auto& [kilobytes, whole] : cases) {
        // Fixes the size the host believes it has, so the choice does not depend on the real heap.
        // The init capture copies the number, as a structured binding cannot be captured directly
        // before C++20.
        host.SetMemoryCount([k = kilobytes](lua_State*) { return k; });
        reads = 0;
        host.GC();
        if (whole) {
            EXPECT_EQ(reads, 1) << "one whole collection, no budget";
        } else {
            EXPECT_GE(reads, 2) << "at least one step";
            // Reads are 1 ms apart. With the first as the start, the sixth shows 5 ms gone, so a
            // seventh would mean a step had started beyond the budget.
            EXPECT_LE(reads, 6) << "no step starts past 4 ms";
        }
    }
    // A failed host is still stepped.
    EXPECT_FALSE(host.Init("error('x')", "x"));
    // Takes the fixed count away again; the last one set was above the threshold and would have
    // led to a whole collection.
    host.SetMemoryCount({});
    reads = 0;
    host.GC();
    EXPECT_GE(reads, 2);
}

TEST_F(LuaHost, HandlesGrowFreeAndComeBackAsTheSameUserdata)
{
    // Holding 33 handles in a table keeps them in use together, which makes the store grow. The
    // second a:free() must change nothing, and b then takes the slot that a gave back.
    LuaApi& host = Run(R"(
        local kept = {}
        for i = 1, 33 do kept[i] = Vector2.reserve() end
        first, last = kept[1], kept[33]
        local a = Base.reserve()
        a:free() a:free()
        local b = Base.reserve()
        same = rawequal(a, b)
    )");
    ASSERT_TRUE(services.errors.empty()) << services.errors[0];
    LuaMeta* vector = host.GetMeta(Reflection::TypeOf<Framework::Vector2>());
    ASSERT_NE(vector, nullptr);
    // The host's four listener vectors plus 33.
    EXPECT_EQ(vector->Allocated(), 37);
    EXPECT_EQ(vector->Capacity(), 64);
    EXPECT_EQ(Global("same"), "true");
    LuaMeta* base = host.GetMeta(Reflection::TypeOf<Base>());
    // One slot served both a and b. Had the double free listed it twice, one free entry would
    // remain after b took the other.
    EXPECT_EQ(base->Allocated(), 1);
    EXPECT_EQ(base->FreeCount(), 0);

    // A value written before the growth is kept by it.
    lua_State* L = host.State();
    lua_getglobal(L, "first");
    int32_t slot = -1;
    // CheckMeta gives the type's record and writes the handle's slot number, and GetVal turns that
    // number into the value's address.
    ASSERT_EQ(host.CheckMeta(L, -1, slot), vector);
    *static_cast<Framework::Vector2*>(vector->GetVal(slot)) = Framework::Vector2(3, 4);
    lua_pop(L, 1);
    // 37 handles and 40 more make 77, which exceeds 64 and doubles the capacity to 128. Each new
    // handle is popped at once, because Lua guarantees only a limited stack without a check.
    for (int i = 0; i < 40; ++i) {
        vector->BindNew();
        lua_pop(L, 1);
    }
    EXPECT_EQ(vector->Capacity(), 128);
    // The address is asked for again by slot number, since growth may have moved the values.
    EXPECT_EQ(*static_cast<Framework::Vector2*>(vector->GetVal(slot)), Framework::Vector2(3, 4));
}

TEST_F(LuaHost, AccessorsSetObjAndTheTypedReadersCheckWhatTheyHold)
{
    Derived derived;
    Other other;
    LuaApi& host = Make();
    // Added before Init because the chunk calls get_Thing at its top level. Of<Base> declares the
    // object as a Base although it is a Derived.
    host.AddObjAccessor("LuaTests.Base", "get_Thing", ScriptObject::Of<Base>(&derived));
    host.Init("h = Base.reserve() got = get_Thing(h) none = get_Thing() o = Other.reserve() v = Vector2.reserve()",
              "test");
    ASSERT_TRUE(services.errors.empty()) << services.errors[0];
    lua_State* L = host.State();
    const auto* base = Reflection::TypeOf<Base>();
    const auto* derivedType = Reflection::TypeOf<Derived>();
    lua_getglobal(L, "h");
    lua_getglobal(L, "got");
    EXPECT_TRUE(lua_rawequal(L, -1, -2)) << "the accessor answers the handle it filled";
    lua_pop(L, 1);
    EXPECT_EQ(host.CheckObj(L, -1, base), static_cast<Base*>(&derived));
    EXPECT_TRUE(host.IsType(L, -1, base));
    EXPECT_FALSE(host.IsType(L, -1, derivedType)) << "the accessor's declared type";
    EXPECT_FALSE(host.IsNull(L, -1));

    // Absent and subclass objects fit; another type does not.
    host.SetObj(L, -1, ScriptObject());
    EXPECT_TRUE(host.IsNull(L, -1));
    EXPECT_FALSE(host.IsType(L, -1, base));
    // Caught by hand so that the exact text can be compared; ADD_FAILURE marks the case where
    // nothing was thrown.
    try {
        host.CheckObj(L, -1, base);
        ADD_FAILURE() << "an empty slot is no object";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Expected type Base, got null");
    }
    // The same object, now declared as Derived: it fits the Base slot, and IsType answers for both
    // types.
    host.SetObj(L, -1, ScriptObject::Of<Derived>(&derived));
    EXPECT_TRUE(host.IsType(L, -1, base));
    EXPECT_TRUE(host.IsType(L, -1, derivedType));
    try {
        host.SetObj(L, -1, ScriptObject::Of<Other>(&other));
        ADD_FAILURE() << "an unrelated object is refused";
    } catch (const std::exception& e) {
        // Messages use the script names Other and Base, not the "LuaTests." names from Describe.
        EXPECT_STREQ(e.what(), "Attempted to assign an object of type Other to a slot of type Base");
    }
    lua_pop(L, 1);

    // Not handles: nil, a number, no argument.
    lua_getglobal(L, "none");
    EXPECT_TRUE(lua_isnil(L, -1)) << "an accessor without a handle answers nil";
    EXPECT_TRUE(host.IsNull(L, -1));
    EXPECT_FALSE(host.IsType(L, -1, base));
    // A plain nil reads as no object and gives nullptr, unlike the emptied handle above, which
    // throws.
    EXPECT_EQ(host.CheckObj(L, -1, base), nullptr);
    lua_pop(L, 1);
    lua_pushinteger(L, 4);
    int32_t slot = 0;
    EXPECT_EQ(host.CheckMeta(L, -1, slot), nullptr);
    EXPECT_EQ(slot, LuaApi::LUA_NOOBJECT);
    lua_pop(L, 1);
    // The index just above the top is how Lua presents an argument that was not passed.
    EXPECT_TRUE(host.IsNull(L, lua_gettop(L) + 1)) << "no argument";
    lua_getglobal(L, "o");
    EXPECT_TRUE(host.IsNull(L, -1)) << "a fresh object handle";
    lua_pop(L, 1);
    lua_getglobal(L, "v");
    EXPECT_FALSE(host.IsNull(L, -1)) << "a value handle";
    EXPECT_TRUE(host.IsType(L, -1, Reflection::TypeOf<Framework::Vector2>()));
    lua_pop(L, 1);

    // An output handle of another type is refused with the assignment error.
    host.Init("", "again");
    lua_getglobal(L, "o");
    LuaMeta* baseRecord = host.GetMeta(base);
    try {
        // -1 is the stack index of the handle to fill. It holds an Other handle, so the Base
        // object is refused.
        baseRecord->Bind(ScriptObject::Of<Base>(&derived), -1);
        ADD_FAILURE() << "a handle of another type";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Attempted to assign an object of type Base to a slot of type Other");
    }
    // Clears the whole stack, whatever the interrupted Bind left on it.
    lua_settop(L, 0);
}

TEST_F(LuaHost, AHandleNeverReachesAnObjectThatHasGone)
{
    auto gone = std::make_unique<Base>();
    LuaApi& host = Make();
    // The accessor is given a ScriptObject and no ownership, so the test decides when the object
    // ends.
    host.AddObjAccessor("LuaTests.Base", "get_Gone", ScriptObject::Of(gone.get()));
    host.Init("h = get_Gone(Base.reserve())", "test");
    lua_State* L = host.State();
    lua_getglobal(L, "h");
    EXPECT_EQ(host.CheckObj(L, -1, Reflection::TypeOf<Base>()), gone.get());
    // Base's destructor ends the life in the table of live objects, while the script's handle
    // still exists.
    gone.reset();
    // Another object may take the same address: it is not the one the script was given.
    auto next = std::make_unique<Base>();
    // The expectation holds whether or not next landed on the old address, since a new life is not
    // the old one.
    EXPECT_TRUE(host.IsNull(L, -1));
    try {
        host.CheckObj(L, -1, Reflection::TypeOf<Base>());
        ADD_FAILURE() << "a gone object reads as none";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Expected type Base, got null");
    }
    lua_pop(L, 1);
    EXPECT_TRUE(ScriptObject::Of(static_cast<Base*>(nullptr)).IsEmpty());
}

TEST_F(LuaHost, LeaksAreReportedOnceWhenTheStateCloses)
{
    // Runs update twice and then closes the state, which is when the report comes. Without an
    // update, GetGlobalRef gives -1 and the calls do nothing. The errors are returned as a copy,
    // so the next clear does not touch them.
    const auto leakOf = [&](const std::string& code) {
        services.errors.clear();
        services.popups.clear();
        LuaApi& host = Run(code);
        host.CallRef(host.GetGlobalRef("update"));
        host.CallRef(host.GetGlobalRef("update"));
        api.reset();
        return services.errors;
    };
    EXPECT_TRUE(leakOf("local kept = Base.reserve()").empty()) << "a top-level handle is permanent";
    // h is released by <close> when the function ends and v by its own free, so neither counts as
    // a leak.
    EXPECT_TRUE(leakOf("function update() local h <close> = Base.reserve() local v = Vector2.reserve() v:free() end")
                    .empty());
    // Two types leak in each of two calls, yet one report is due. Which type it names is left
    // open, so the check below accepts either.
    const auto leaked = leakOf("function update() local h = Base.reserve() local o = Other.reserve() end");
    ASSERT_EQ(leaked.size(), 1u) << "one report per state";
    EXPECT_TRUE(leaked[0] == "Base - memory leak detected. Call free() after each local reserve() or use the <close> "
                             "variable attribute." ||
                leaked[0].rfind("Other - memory leak detected.", 0) == 0)
        << leaked[0];
    EXPECT_EQ(services.popups, std::vector<std::string>{"Lua - memory leak detected."});
    // Top-level handles are permanent, so freeing one earns the same report as forgetting a local
    // one.
    const auto permanent = leakOf("local kept = Other.reserve() kept:free()");
    ASSERT_EQ(permanent.size(), 1u) << "freeing a permanent handle";
    EXPECT_EQ(permanent[0].rfind("Other - memory leak detected.", 0), 0u);

    // free with neither a handle nor a table, then nothing more runs.
    services.errors.clear();
    // The misuse ends the script, so Base.set(9) does not run and the value stays 0.
    Run("Base.free(3) Base.set(9)");
    ASSERT_EQ(services.errors.size(), 1u);
    EXPECT_NE(services.errors[0].find("Object cannot be freed - wrong argument (obj.free() instead of obj:free()?)"),
              std::string::npos)
        << services.errors[0];
    EXPECT_EQ(thing.value, 0);

    MemBuffer buffer(16);
    // The last 8 of 16 bytes: a range that ends exactly at the buffer's end is accepted.
    buffer.Zero(8, 8);
    // The first range ends at 17, one byte too far, and the second starts before the buffer. The
    // third is refused for its offset alone, although it would clear nothing.
    for (const auto& [offset, count] : std::vector<std::pair<int, int>>{{9, 8}, {-1, 2}, {17, 0}}) {
        try {
            buffer.Zero(offset, count);
            ADD_FAILURE() << offset;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Access violation.");
        }
    }
}

TEST_F(LuaHost, AScriptCannotTakeMoreThanItsMemory)
{
    // 64 strings of 1 MiB are asked for under a cap of 16 MiB. The table keeps them reachable, so
    // collecting cannot make room.
    Run("local parts = {} for i = 1, 64 do parts[i] = string.rep('x', 1 << 20) end", std::size_t{16} << 20);
    ASSERT_EQ(services.errors.size(), 1u);
    EXPECT_NE(services.errors[0].find("not enough memory"), std::string::npos) << services.errors[0];
    EXPECT_TRUE(api->IsFatalError());
    // The cap holds even after the failure: the bytes counted stay at or below 16777216.
    EXPECT_LE(api->BytesInUse(), std::size_t{16} << 20);
}

TEST_F(LuaHost, TheStepPathAllocatesNothingOnceWarm)
{
    LuaApi& host = Run("total = 0 function update(a, b) total = total + a * b end");
    // Looked up once outside the step, so the measured calls go through the reference and not the
    // name.
    const int32_t update = host.GetGlobalRef("update");
    const auto step = [&] {
        host.GC();
        host.CallRef(update, 2, LuaValue::Create(2.0), LuaValue::Create(int32_t{3}));
    };
    // Warm-up rounds, so that one-time growth happens before the counts are taken.
    for (int i = 0; i < 50; ++i)
        step();
    // Two counts are compared: the host's own figure for Lua, and the test's counter for the C++
    // side.
    const uint64_t luaBefore = host.AllocationCount();
    TestSupport::AllocationCounter counter;
    for (int i = 0; i < 200; ++i)
        step();
    EXPECT_EQ(counter.Allocations(), 0);
    EXPECT_EQ(host.AllocationCount(), luaBefore);

    // 50 + 200 steps each add 2.0 * 3 = 6, which makes 1500. The ".0" appears because the float
    // argument makes the sum a float.
    EXPECT_EQ(Global("total"), "1500.0");
}

} // namespace LuaTesting
