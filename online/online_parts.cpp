// The online object's operations that a part carries out, and the hub: the
// coordinator's answer to each part's Calls.
#include "online/online.h"

#include "online/online_hub.h"

// The v1 lobby conversation (online/lobby/).
std::string Online::offer_body() const { return lobby_part.offer_body(); }
std::string Online::candidates_body(const std::string& tail) const { return lobby_part.candidates_body(tail); }
// The return type stands before Online:: opens the scope, so Job has to be qualified there. The
// function handed back has the type start_job takes, so it can go straight on to it; this
// forwarder does not run it.
std::function<void(Online::Job&)> Online::gather(const std::string& base, const std::string& offer) const {
    return lobby_part.gather(base, offer);
}
std::int32_t Online::random_count(const OnlineSettings& from) { return lobby_part.random_count(from); }
bool Online::take_lobby_base(tr::line& error_out) { return lobby_part.take_lobby_base(error_out); }
std::string Online::lobby_url(std::string_view path) const { return lobby_part.lobby_url(path); }
void Online::start_job(std::function<void(Job&)> fn) { lobby_part.start_job(fn); }
// The handle is shared: the Fetch lives until its last owner lets go, so a caller that keeps the
// pointer keeps the object. All five arguments are passed on explicitly, so a default in the
// part's own declaration never applies through this call.
std::shared_ptr<Online::Fetch> Online::fetch(const std::string& method, const std::string& url, std::string body,
                                             int timeout_ms, std::size_t cap) {
    return lobby_part.fetch(method, url, body, timeout_ms, cap);
}
void Online::release_room_socket() { lobby_part.release_room_socket(); }
void Online::room_poll() { lobby_part.room_poll(); }
bool Online::find_random(const OnlineSettings& from, tr::line& failure) {
    return lobby_part.find_random(from, failure);
}
bool Online::host_code(const OnlineSettings& from, const std::string& code, tr::line& failure) {
    return lobby_part.host_code(from, code, failure);
}
bool Online::join_code(const OnlineSettings& from, const std::string& code, bool again, tr::line& failure) {
    return lobby_part.join_code(from, code, again, failure);
}
bool Online::watch_code_start(const OnlineSettings& from, const std::string& code, tr::line& failure) {
    return lobby_part.watch_code_start(from, code, failure);
}
void Online::close_room() { lobby_part.close_room(); }
void Online::host_again(const tr::line& why) { lobby_part.host_again(why); }
void Online::search_again(const tr::line& why) { lobby_part.search_again(why); }
void Online::restart_search() { lobby_part.restart_search(); }
void Online::take_found_room(const json::value& answer) { lobby_part.take_found_room(answer); }
void Online::room_failed(const tr::line& line) { lobby_part.room_failed(line); }
bool Online::room_socket_poll(HttpAnswerOut& answer) { return lobby_part.room_socket_poll(answer); }
// Hands on the part's reference instead of copying the rows. The vector must outlive the call
// inside the part: a local or a temporary there would leave the caller with a dangling reference.
// A caller that needs the rows to stay as they are takes its own copy.
const std::vector<RoomRow>& Online::browse_poll(const OnlineSettings& from, bool force) {
    return lobby_part.browse_poll(from, force);
}

// The match runner (online/match/).
std::string Online::status_text() const { return match_part.status_text(); }
void Online::room2_next_label() { match_part.room2_next_label(); }
bool Online::accept_protocol(const std::string& text) { return match_part.accept_protocol(text); }
bool Online::host(const OnlineSettings& from, tr::line& error_out) { return match_part.host(from, error_out); }
bool Online::open_host_session(tr::line& error_out) { return match_part.open_host_session(error_out); }
bool Online::join(const OnlineSettings& from, tr::line& error_out) { return match_part.join(from, error_out); }
// The link returned need not be the one passed in, so a caller goes on with the result and not
// with its old pointer.
vfnet::Link* Online::wrap_test_links(vfnet::Link* link) { return match_part.wrap_test_links(link); }
unsigned short Online::seat_rules(unsigned short word) { return match_part.seat_rules(word); }
void Online::seat_after_frame() { match_part.seat_after_frame(); }
// Returns an int where room2_start_pressed returns a bool, so the two are not interchangeable: in
// a plain if, every nonzero number reads as true.
int Online::start_pressed() { return match_part.start_pressed(); }
bool Online::rematch_ready() { return match_part.rematch_ready(); }
// FieldPace::run calls this for each due field. True counts the field as run and clears the
// carried bit. False ends that pass, and the word's 256 bit is kept and merged into the next try,
// so it survives a field that did not run. If sync_waits changed during a false step, the due time
// still moves on by one field.
bool Online::step(unsigned short word) { return match_part.step(word); }
void Online::note_frame(std::uint32_t frame) { match_part.note_frame(frame); }
Online::PeerIdentity Online::make_peer_identity() { return match_part.make_peer_identity(); }
void Online::start_session(bool host_side) { match_part.start_session(host_side); }
void Online::match_ended(const tr::line& line, bool stopped_answering) {
    match_part.match_ended(line, stopped_answering);
}
// keep_record is a bool and farewell an int, and C++ converts between them silently: stop(2, true)
// compiles and arrives as keep_record true and farewell 1. The order of the two has to be kept by
// hand.
void Online::stop(bool keep_record, int farewell) { match_part.stop(keep_record, farewell); }
// Called on the Runner class and not on match_part, so it has to be static there: the line is made
// without this object's match state.
tr::line Online::mismatch_line(const std::string& refusal, const std::string& protocol) {
    return online_match::Runner::mismatch_line(refusal, protocol);
}
void Online::begin_match(const std::string& peer) { match_part.begin_match(peer); }
// FieldPace::run calls this before step for each due field, in milliseconds, with one time for the
// whole pass. A pass that runs three fields gives three ticks with the same now, so neither a
// count of ticks nor a difference between two of them measures elapsed time.
void Online::tick(double now) { match_part.tick(now); }

// The Rooms 2 client (online/rooms2/).
void Online::room2_poll() { rooms2_part.room2_poll(); }
void Online::room2_send_op(const std::string& op, const std::string& body, bool keep, std::int32_t n) {
    rooms2_part.room2_send_op(op, body, keep, n);
}
void Online::room2_lobby_error(const std::string& op, const std::string& error) {
    rooms2_part.room2_lobby_error(op, error);
}
void Online::room2_set_ready(bool on, const std::string& away_body) { rooms2_part.room2_set_ready(on, away_body); }
bool Online::room2_start_pressed() { return rooms2_part.room2_start_pressed(); }
void Online::room2_line_op(bool join) { rooms2_part.room2_line_op(join); }
void Online::room2_post_settings(const std::string& op, const std::string& body, std::int32_t attempt) {
    rooms2_part.room2_post_settings(op, body, attempt);
}
void Online::room2_test_watch(std::uint64_t pass) { rooms2_part.room2_test_watch(pass); }
void Online::room2_regather_failed(const std::string& reason) { rooms2_part.room2_regather_failed(reason); }
void Online::room2_regather() { rooms2_part.room2_regather(); }
void Online::room2_take_state(const json::value& state, double sent_at) {
    rooms2_part.room2_take_state(state, sent_at);
}
void Online::room2_apply_state(const json::value& state) { rooms2_part.room2_apply_state(state); }
void Online::room2_leave() { rooms2_part.room2_leave(); }
void Online::room2_out_of_room(const std::string& why) { rooms2_part.room2_out_of_room(why); }
Room2GameView Online::room2_game_view() const { return rooms2_part.room2_game_view(); }
std::string Online::room2_next_name() const { return rooms2_part.room2_next_name(); }
void Online::room2_match_step() { rooms2_part.room2_match_step(); }
std::string Online::room2_member_body(const std::string& extra) const { return rooms2_part.room2_member_body(extra); }
bool Online::room2_enter(const OnlineSettings& from, const std::string& code, bool create, tr::line& error_out) {
    return rooms2_part.room2_enter(from, code, create, error_out);
}
// The text goes on exactly as typed: normalise_code is not applied at this level, so tidying it is
// left to the part.
bool Online::room2_join_code(const OnlineSettings& from, const std::string& typed, tr::line& error_out,
                             bool from_watch) {
    return rooms2_part.room2_join_code(from, typed, error_out, from_watch);
}
std::string Online::room2_enter_body() { return rooms2_part.room2_enter_body(); }
void Online::room2_enter_answer(const Room2Answer& answer) { rooms2_part.room2_enter_answer(answer); }
bool Online::room2_socket_message(const json::value& message) { return rooms2_part.room2_socket_message(message); }
bool Online::room2_request_answer(const Room2Request& request, const Room2Answer& answer) {
    return rooms2_part.room2_request_answer(request, answer);
}
void Online::room2_session_ended(const vfnet::Session::Event& event) { rooms2_part.room2_session_ended(event); }
void Online::room2_seat_step() { rooms2_part.room2_seat_step(); }
void Online::room2_take_seat() { rooms2_part.room2_take_seat(); }
// Not const, and neither are room2_board_finishing and room2_poll_due, while room2_at_table is.
// The part is free to change state in them, so an extra call, say from a log line, may not be
// harmless.
bool Online::room2_wait_holder() { return rooms2_part.room2_wait_holder(); }
bool Online::room2_board_finishing() { return rooms2_part.room2_board_finishing(); }
void Online::room2_back_in_line(bool lost) { rooms2_part.room2_back_in_line(lost); }
bool Online::room2_at_table() const { return rooms2_part.room2_at_table(); }
bool Online::room2_poll_due() { return rooms2_part.room2_poll_due(); }
// Called on the Client class, so the state in rooms2_part is out of its reach and the room has to
// be handed in. The pointer is passed on without a look, null included.
std::int32_t Online::room2_card_streak(int mode, const Room2* p, bool side_b) {
    return online_rooms2::Client::room2_card_streak(mode, p, side_b);
}
void Online::room2_save_place() { rooms2_part.room2_save_place(); }

// Spectating (online/watch/).
void Online::watch(const std::string& code) { watch_part.watch(code); }
void Online::release_stream_on_thread() { watch_part.release_stream_on_thread(); }
void Online::watch_failed(const tr::line& line) { watch_part.watch_failed(line); }
bool Online::load_watch_start(const vfnet::watch::StartInfo& record, tr::line& error_out) {
    return watch_part.load_watch_start(record, error_out);
}
bool Online::watch_step() { return watch_part.watch_step(); }
void Online::watch_poll() { watch_part.watch_poll(); }
std::string Online::watch_status() const { return watch_part.watch_status(); }
bool Online::watch_live() const { return watch_part.watch_live(); }
void Online::snapshot_parts_poll() { watch_part.snapshot_parts_poll(); }
// frame is signed and 64 bits wide here, while note_frame takes an unsigned 32-bit one. Passing
// this value to note_frame would drop the upper half: 4294967297 would arrive as 1.
void Online::get_snapshot(const std::string& path, std::int64_t frame) { watch_part.get_snapshot(path, frame); }
void Online::snapshot_poll() { watch_part.snapshot_poll(); }
void Online::publish_watch() { watch_part.publish_watch(); }
bool Online::take_quota_answer(const vfnet::watch::PushAnswer& answer) { return watch_part.take_quota_answer(answer); }
void Online::push_poll() { watch_part.push_poll(); }

// The hub.
bool Online::Hub::accept_protocol(const std::string& text) { return o.match_part.accept_protocol(text); }
std::string Online::Hub::candidates_body(const std::string& tail) const { return o.lobby_part.candidates_body(tail); }
void Online::Hub::close_room() { o.lobby_part.close_room(); }
void Online::Hub::end_publishing() { o.watch_part.end_publishing(); }
std::shared_ptr<Online::Fetch> Online::Hub::fetch(const std::string& method, const std::string& url, std::string body,
                                                  int timeout_ms, std::size_t cap) {
    return o.lobby_part.fetch(method, url, body, timeout_ms, cap);
}
std::function<void(Online::Job&)> Online::Hub::gather(const std::string& base, const std::string& offer) const {
    return o.lobby_part.gather(base, offer);
}
void Online::Hub::host_again(const tr::line& why) { o.lobby_part.host_again(why); }
bool Online::Hub::host_code(const OnlineSettings& from, const std::string& code, tr::line& failure) {
    return o.lobby_part.host_code(from, code, failure);
}
bool Online::Hub::join_code(const OnlineSettings& from, const std::string& code, bool again, tr::line& failure) {
    return o.lobby_part.join_code(from, code, again, failure);
}
void Online::Hub::lobby_farewells() { o.lobby_part.lobby_farewells(); }
std::string Online::Hub::lobby_url(std::string_view path) const { return o.lobby_part.lobby_url(path); }
void Online::Hub::match_ended(const tr::line& line, bool stopped_answering) {
    o.match_part.match_ended(line, stopped_answering);
}
std::string Online::Hub::offer_body() const { return o.lobby_part.offer_body(); }
// publish_step, publish_watch and push_poll are separate entries into the watch part. The Hub sets
// no order among them and remembers nothing between calls, so any order they need is kept by the
// caller or the watch part.
void Online::Hub::publish_step() { o.watch_part.publish_step(); }
void Online::Hub::publish_watch() { o.watch_part.publish_watch(); }
void Online::Hub::push_poll() { o.watch_part.push_poll(); }
void Online::Hub::release_room_socket() { o.lobby_part.release_room_socket(); }
bool Online::Hub::rematch_ready() { return o.match_part.rematch_ready(); }
// Goes to the Online object itself and not to a part, as start_reset and their_name do. The object
// in front of the call matters: a bare reset_room_state() would find this very method and recurse
// until the stack ran out.
void Online::Hub::reset_room_state() { o.reset_room_state(); }
void Online::Hub::restart_search() { o.lobby_part.restart_search(); }
bool Online::Hub::room2_at_table() const { return o.rooms2_part.room2_at_table(); }
void Online::Hub::room2_leave() { o.rooms2_part.room2_leave(); }
void Online::Hub::room2_poll() { o.rooms2_part.room2_poll(); }
bool Online::Hub::room2_poll_due() { return o.rooms2_part.room2_poll_due(); }
void Online::Hub::room2_send_op(const std::string& op, const std::string& body, bool keep, std::int32_t n) {
    o.rooms2_part.room2_send_op(op, body, keep, n);
}
void Online::Hub::room2_session_ended(const vfnet::Session::Event& event) { o.rooms2_part.room2_session_ended(event); }
void Online::Hub::room_poll() { o.lobby_part.room_poll(); }
bool Online::Hub::room_socket_poll(HttpAnswerOut& answer) { return o.lobby_part.room_socket_poll(answer); }
void Online::Hub::search_again(const tr::line& why) { o.lobby_part.search_again(why); }
void Online::Hub::start_reset(std::int32_t kind, bool host, const OnlineSettings& from, bool keep_country) {
    o.start_reset(kind, host, from, keep_country);
}
void Online::Hub::start_session(bool host_side) { o.match_part.start_session(host_side); }
// Runs on the spot, as the other Hub calls do; nothing is queued here. A part may be called back
// before its own call into the Hub returns, so it should leave its state consistent first and read
// it again afterwards.
void Online::Hub::stop(bool keep_record, int farewell) { o.match_part.stop(keep_record, farewell); }
void Online::Hub::stop_publishing() { o.watch_part.stop_publishing(); }
void Online::Hub::stop_watching() { o.watch_part.stop_watching(); }
bool Online::Hub::take_lobby_base(tr::line& error_out) { return o.lobby_part.take_lobby_base(error_out); }
std::string Online::Hub::their_name() const { return o.their_name(); }
void Online::Hub::watch(const std::string& code) { o.watch_part.watch(code); }
// Goes to the lobby part although the name speaks of watching; watch, just above, takes only a
// code and goes to the watch part. A change to one path does not reach the other.
bool Online::Hub::watch_code_start(const OnlineSettings& from, const std::string& code, tr::line& failure) {
    return o.lobby_part.watch_code_start(from, code, failure);
}
void Online::Hub::watch_poll() { o.watch_part.watch_poll(); }
std::string Online::Hub::watch_status() const { return o.watch_part.watch_status(); }
bool Online::Hub::watch_step() { return o.watch_part.watch_step(); }
