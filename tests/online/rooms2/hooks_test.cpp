// The test start hooks: creating and entering by the environment, READY's
// test key, and no start without them.
#include <cstdlib>
#include <initializer_list>

#include "tests/online/rooms2/room2_kit.h"
#include "tests/support/lobby_process.h"

namespace {

// Holds environment variables for one scope, so that a start hook set for one object can't reach
// the next. The destructor unsets the names and doesn't bring back earlier values. Only the name
// pointers are kept, so the names must outlive the object, as string literals do.
struct Env {
    Env(std::initializer_list<std::pair<const char*, const char*>> vars) {
        for (auto& [n, v] : vars) {
            ::setenv(n, v, 1);
            names.push_back(n);
        }
    }
    ~Env() {
        for (const char* n : names)
            ::unsetenv(n);
    }
    std::vector<const char*> names;
};

// First nothing is set and no start happens; then a creates a room, b enters it by the code a was
// given, and a third object gets a code that is too short.
TEST(Room2Hooks, CreateThenEnterByTheLoggedCode) {
    qvtest::LobbyProcess lobby;
    ASSERT_TRUE(lobby.ok());
    qvtest::Room2Online a(lobby.base()), b(lobby.base());
    EXPECT_FALSE(room2_test_hooks_set());
    EXPECT_FALSE(room2_test_start(a.o, a.o.settings));
    EXPECT_FALSE(a.o.room2);
    {
        // The variables are gone again before a is run: room2_test_start has already copied them
        // into the object.
        Env e{{"OMBREL_ROOM2_CREATE", "1"}, {"OMBREL_ROOM2_READY", "k"}, {"OMBREL_ROOM2_LEAVE_AT", "300"}};
        ASSERT_TRUE(room2_test_start(a.o, a.o.settings));
    }
    EXPECT_EQ(a.o.room2_test_key, "k");
    EXPECT_EQ(a.o.room2_leave_at, 300);
    EXPECT_TRUE(a.logged("online: (test) creating a room")) << a.all();
    ASSERT_TRUE(a.run_until([&] { return a.o.room2 && a.o.room2->enter_state == 2; })) << a.all();
    const std::string code = a.o.room2->code;
    {
        const std::string shown = code_text(code);
        Env e{{"OMBREL_ROOM2_ENTER", shown.c_str()}};
        ASSERT_TRUE(room2_test_start(b.o, b.o.settings));
    }
    EXPECT_TRUE(b.logged("online: (test) entering room " + code_text(code))) << b.all();
    ASSERT_TRUE(b.run_until([&] { return b.o.room2 && b.o.room2->enter_state == 2; })) << b.all();
    EXPECT_TRUE(b.logged("Rooms 2: in room " + code_text(code)));
    {
        // The start still returns true for a bad code: the hook was found and handled, and the
        // refusal shows only in the log.
        Env e{{"OMBREL_ROOM2_ENTER", "AB"}};
        qvtest::Room2Online c(lobby.base());
        ASSERT_TRUE(room2_test_start(c.o, c.o.settings));
        EXPECT_TRUE(c.logged("online: (test) entering room AB: A code is 6 letters and numbers")) << c.all();
    }
    b.o.room2_leave();
    a.o.room2_leave();
    EXPECT_TRUE(qvtest::online_threads_gone());
}

}  // namespace
