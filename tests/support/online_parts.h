#pragma once
// The tests' and benchmarks' way into a part's own state: the parts keep
// it private from one another; a test that sets up or checks a case reaches
// it here, as lobby_of(online).browse_fetch and the like.
#include "online/online.h"

struct OnlineParts {
    static online_lobby::State& lobby(Online& o) { return o.lobby_part; }
    static online_match::State& match(Online& o) { return o.match_part; }
    static online_rooms2::State& rooms2(Online& o) { return o.rooms2_part; }
    static online_watch::State& watch(Online& o) { return o.watch_part; }
    static const online_lobby::State& lobby(const Online& o) { return o.lobby_part; }
    static const online_match::State& match(const Online& o) { return o.match_part; }
    static const online_rooms2::State& rooms2(const Online& o) { return o.rooms2_part; }
    static const online_watch::State& watch(const Online& o) { return o.watch_part; }
};

inline online_lobby::State& lobby_of(Online& o) { return OnlineParts::lobby(o); }
inline online_match::State& match_of(Online& o) { return OnlineParts::match(o); }
inline online_rooms2::State& rooms2_of(Online& o) { return OnlineParts::rooms2(o); }
inline online_watch::State& watch_of(Online& o) { return OnlineParts::watch(o); }
inline const online_lobby::State& lobby_of(const Online& o) { return OnlineParts::lobby(o); }
inline const online_match::State& match_of(const Online& o) { return OnlineParts::match(o); }
inline const online_rooms2::State& rooms2_of(const Online& o) { return OnlineParts::rooms2(o); }
inline const online_watch::State& watch_of(const Online& o) { return OnlineParts::watch(o); }
