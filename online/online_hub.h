/*
 * Gives the lobby, match, Rooms 2 and watch parts a single object to call back into, so that they
 * reach each other and the online object through their own Calls interfaces. The hub holds nothing
 * but a reference to that online object, so the state its operations work on lives elsewhere.
 * Where several interfaces declare the same signature, one override answers for all of them.
 */
#pragma once
// The coordinator's answer to the parts' Calls: each operation goes to the
// part that carries it out, or to the online object itself.
#include "online/online.h"

// Being a member type of Online, it may use Online's private members. The override marks make the
// compiler reject a declaration that no longer matches any of the four bases.
struct Online::Hub final : online_lobby::Calls, online_match::Calls, online_rooms2::Calls, online_watch::Calls {
    explicit Hub(Online& online) : o(online) {}
    bool accept_protocol(const std::string& text) override;
    std::string candidates_body(const std::string& tail) const override;
    void close_room() override;
    void end_publishing() override;
    std::shared_ptr<Fetch> fetch(const std::string& method, const std::string& url, std::string body, int timeout_ms,
                                 std::size_t cap) override;
    std::function<void(Job&)> gather(const std::string& base, const std::string& offer) const override;
    void host_again(const tr::line& why) override;
    bool host_code(const OnlineSettings& from, const std::string& code, tr::line& failure) override;
    bool join_code(const OnlineSettings& from, const std::string& code, bool again, tr::line& failure) override;
    void lobby_farewells() override;
    std::string lobby_url(std::string_view path) const override;
    void match_ended(const tr::line& line, bool stopped_answering) override;
    std::string offer_body() const override;
    void publish_step() override;
    void publish_watch() override;
    void push_poll() override;
    void release_room_socket() override;
    bool rematch_ready() override;
    void reset_room_state() override;
    void restart_search() override;
    bool room2_at_table() const override;
    void room2_leave() override;
    void room2_poll() override;
    bool room2_poll_due() override;
    void room2_send_op(const std::string& op, const std::string& body, bool keep, std::int32_t n) override;
    void room2_session_ended(const vfnet::Session::Event& event) override;
    void room_poll() override;
    bool room_socket_poll(HttpAnswerOut& answer) override;
    void search_again(const tr::line& why) override;
    void start_reset(std::int32_t kind, bool host, const OnlineSettings& from, bool keep_country) override;
    void start_session(bool host_side) override;
    void stop(bool keep_record, int farewell) override;
    void stop_publishing() override;
    void stop_watching() override;
    bool take_lobby_base(tr::line& error_out) override;
    std::string their_name() const override;
    void watch(const std::string& code) override;
    bool watch_code_start(const OnlineSettings& from, const std::string& code, tr::line& failure) override;
    void watch_poll() override;
    std::string watch_status() const override;
    bool watch_step() override;

    // A reference cannot be reseated, so a hub belongs to one Online for life and must not be used
    // after that object is gone.
    Online& o;
};
