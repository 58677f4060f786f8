// The match session: construction, poll, the handshake and the end.
#include "net/session.h"
#include "net/snapshot_pool.h"
#include "base/sparse_pages.h"

#include <algorithm>
#include <chrono>
#include <random>

namespace vfnet {

// Takes two copies of the game from first contact to a joint start and on to the end. poll drives
// everything: it filters packets, hands them to handle, then runs the timers that resend what was
// lost. The guest's hello brings the host's answer, acks draw the settings in chunks, the booted
// guest says ready, and the host boots and replies start. The session id ties packets to this
// match and the nonce ties acks to this answer. state only goes forward, and push_event makes the
// single move to 2.
uint64_t random_session_id() {
    std::random_device rd("/dev/urandom");
    uint64_t hi = rd();
    uint64_t lo = rd();
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
    // The clock is mixed in so that ids still differ if the random source repeats itself. The
    // unsigned multiplication wraps, which is well defined.
    return (hi << 32 | lo) ^ (uint64_t(ns.count()) * 0x9E3779B97F4A7C15ull);
}

// link and game are kept as plain pointers and not freed by the destructor, so both must outlive
// the session. Names and limits are brought into range first, because the sizes below are worked
// out from them.
Session::Session(Link* link, Game* game, const PeerIdentity& identity, const Config& cfg, bool is_host,
                 std::vector<uint8_t>&& block)
    : link(link), game(game), own(identity), config(cfg), host(is_host) {
    own.name = clean_name(own.name);
    own.identity = clean_identity(own.identity);
    config.input_delay = std::clamp(config.input_delay, 0, 15);
    config.max_rollback = std::clamp(config.max_rollback, 1, 30);
    config.hash_interval = std::max(config.hash_interval, 1);
    // Two slots more than the deepest rollback: the default of 7 gives 9. The tags are sized from
    // this vector, and -1 marks a slot that holds no frame of the match yet.
    snapshots.resize(size_t(config.max_rollback) + 2);
    lend_snapshot_buffers(snapshots);
    snapshot_frames.assign(snapshots.size(), -1);
    if (host) {
        settings = std::move(block);
        settings_size = uint32_t(settings.size());
        // Rounded up to whole chunks of 1024: 2500 bytes give 3, an empty block gives 0. The sum
        // is done in 64 bits so that it can't wrap.
        chunk_count = uint32_t((uint64_t(settings.size()) + 1023) / 1024);
    } else {
        // The guest always knows its id from the start. The host leaves session_id_known false,
        // even with a configured id, until a fitting hello arrives.
        session_id = config.session_id ? config.session_id : random_session_id();
        session_id_known = true;
    }
}

Session::~Session() { keep_snapshot_buffers(snapshots); }

void Session::say(const std::string& line) const {
    if (log)
        log(line);
}

// Every packet of the session passes here, so last_sent tells watch_connection how long this side
// has been quiet.
void Session::send_packet(const Bytes& b) {
    link->send(b.data(), int(b.size()));
    last_sent = now_ms;
}

void Session::poll(double now) {
    now_ms = now;
    // Zero means "not started yet", so a first call at time 0 stores a tiny value instead;
    // otherwise the next call would start the clock again.
    if (handshake_start == 0)
        handshake_start = last_heard = now == 0 ? 1e-9 : now;
    // The guest's boot ran inside the previous poll and may have taken seconds. Restarting both
    // clocks keeps that time from counting towards the handshake limit.
    if (just_begun) {
        just_begun = false;
        handshake_start = last_heard = now;
    }
    Bytes d;
    // At most 64 packets per call, so a flood can't hold up the frame; the rest wait for the next
    // poll. The loop also stops as soon as a packet ends the session.
    for (int taken = 0; state != 2 && taken < 64; ++taken) {
        if (!link->receive(d))
            break;
        if (d.size() < header_size)
            continue;
        Reader r(d.data(), d.size());
        if (r.read_u32() != packet_magic)
            continue;
        int type = r.read_u8();
        uint64_t id = r.read_u64();
        // With a known id only that id passes. A host still waiting takes nothing but a hello, and
        // if an id was configured the hello must carry it.
        if (session_id_known ? id != session_id : type != hello || (config.session_id != 0 && id != config.session_id))
            continue;
        handle(type, r, id);
        // Reached only by packets that passed the filter, so strangers' traffic doesn't keep a
        // dead connection looking alive.
        last_heard = now;
        if (interrupted) {
            interrupted = false;
            // The end text stays the last event.
            if (state != 2)
                events.push_back({resumed, ""});
        }
    }
    if (state == 0)
        handshake_timers();
    else if (state == 1)
        watch_connection();
}

// Sends each packet to its handler only in the role and phase where it means something. Late,
// repeated or out of order packets are normal here and are dropped without an error.
void Session::handle(int type, Reader& r, uint64_t id) {
    switch (type) {
        case hello: on_hello(r, id); break;
        case host_answer:
            // chunk_count is still 0 after an answer with empty settings, so game_begun is what
            // stops a repeated answer from booting twice in that case.
            if (!host && state == 0 && chunk_count == 0 && !game_begun)
                on_host_answer(r);
            break;
        case refusal:
            if (!host && state == 0)
                on_refusal(r);
            break;
        case settings_chunk:
            if (!host && state == 0 && chunk_count > 0 && !game_begun)
                on_chunk(r);
            break;
        case settings_ack:
            if (host && state == 0 && !game_begun)
                on_ack(r);
            break;
        case ready:
            // Also taken while the match runs: a repeated ready means that the start was lost, and
            // on_ready sends it again.
            if (host && !peer_name.empty())
                on_ready(r);
            break;
        case start:
            if (!host && game_begun)
                begin_match();
            break;
        case inputs:
            // The host sends inputs only once its match runs, so they stand in for a lost start.
            if (!host && state == 0 && game_begun)
                begin_match();
            if (state == 1)
                on_inputs(r);
            break;
        case bye:
            // The reason byte is optional: send_bye_thrice leaves it out when it is 0, and
            // peer_bye_reason then keeps its value.
            if (r.left() >= 1)
                peer_bye_reason = r.read_u8();
            push_event(peer_left, "Your opponent left the match.");
            break;
        default: break;
    }
}

void Session::on_hello(Reader& r, uint64_t id) {
    if (!host || state != 0)
        return;
    uint16_t protocol = r.read_u16();
    std::string game_text = r.read_text8();
    std::string version = r.read_text8();
    uint64_t rom = r.read_u64();
    std::string name = r.read_text8();
    r.read_u8();  // the guest's input delay: must be there, not used
    if (!r.ok)
        return;
    // The identity is an optional tail. A broken one is cleared and the hello still counts, unlike
    // a fault in the fields before it.
    std::string identity = r.left() ? r.read_long_text() : std::string();
    if (!r.ok)
        identity.clear();
    if (protocol != 2 || version != own.version)
        return refuse(id, 1, version);
    if (game_text != own.game)
        return refuse(id, 2, version);
    if (rom != own.rom)
        return refuse(id, 3, version);
    // The first fitting hello claims the session: from here poll drops every other id. The
    // handshake clock starts now, since the wait before it has no limit.
    if (!session_id_known) {
        session_id = id;
        session_id_known = true;
        nonce = random_session_id();
        link->settle();
        handshake_start = now_ms;
        std::string cleaned = clean_name(name);
        peer_name = cleaned.empty() ? "PLAYER 2" : cleaned;
        peer_identity = clean_identity(identity);
        // apply_flags may alter the block, but settings_size and chunk_count were fixed by the
        // constructor, so the length is put back to match them.
        size_t keep = settings.size();
        game->apply_flags(peer_identity, settings);
        settings.resize(keep);
        say("a player's hello: " + peer_name + (peer_identity.empty() ? std::string() : " (" + peer_identity + ")") +
            "; sending the settings");
    }
    // The guest repeats its hello until answered. Each repeat may draw another answer, at least
    // 100 ms after the last handshake send and ten in all, until the first ack.
    if (!answer_acked && answers_sent < 10 && (answers_sent == 0 || now_ms - last_handshake_send >= 100))
        send_host_answer();
}

void Session::refuse(uint64_t id, int code, const std::string& peer_version) {
    Bytes b = packet_header(refusal, id);
    put_u8(b, uint8_t(code));
    put_text8(b, own.version);
    // Sent twice because a refusal is never acknowledged or resent.
    send_packet(b);
    send_packet(b);
    std::string text = code == 1 ? "Your opponent has " + version_label(peer_version) + ", you have " + own.version +
                                       ": you both need the same version."
                       : code == 2 ? "Your opponent is playing another game."
                                   : "Your game files (the ROM) aren't the same as your opponent's.";
    // Hosting by address has no session id to keep strangers out: one stray
    // hello must not end the wait for the real guest.
    if (host && config.session_id == 0 && !session_id_known) {
        say("refused a player's hello (" + text + "); still waiting");
        return;
    }
    push_event(not_started, text);
}

void Session::on_host_answer(Reader& r) {
    std::string name = r.read_text8();
    uint32_t size = r.read_u32();
    uint32_t count = r.read_u32();
    uint64_t their_nonce = r.read_u64();
    // The size is checked before any memory is taken for it, and the count must be the one that
    // the size gives: 2500 bytes go only with 3 chunks.
    if (!r.ok || size > config.max_settings_bytes || uint64_t(count) != (uint64_t(size) + 1023) / 1024)
        return;
    std::string identity = r.left() ? r.read_long_text() : std::string();
    if (!r.ok)
        identity.clear();
    peer_identity = clean_identity(identity);
    nonce = their_nonce;
    link->settle();
    std::string cleaned = clean_name(name);
    peer_name = cleaned.empty() ? "PLAYER 1" : cleaned;
    say("the host answered (" + cleaned + "): its settings, " + std::to_string(size) + " bytes");
    settings_size = size;
    chunk_count = count;
    settings.assign(size, 0);
    chunks_received.assign(count, false);
    // With no settings there is nothing to ack, so the game boots at once. Otherwise the ack of 0
    // chunks is what makes the host send the first window.
    if (count == 0)
        return start_guest_game();
    send_ack();
    last_handshake_send = now_ms;
}

void Session::on_refusal(Reader& r) {
    uint8_t code = r.read_u8();
    std::string version = r.read_text8();
    if (!r.ok)
        return;
    std::string text = code == 1 ? "The host has " + version_label(version) + ", you have " + own.version +
                                       ": you both need the same version."
                       : code == 2 ? "The host is playing another game."
                       : code == 3 ? "Your game files (the ROM) aren't the same as the host's."
                                   : "The host couldn't take you.";
    push_event(not_started, text);
}

// Stores one chunk, in whatever order they come, and boots the game when the last gap closes.
// handle stops calling this once game_begun is set, so the boot happens once.
void Session::on_chunk(Reader& r) {
    uint32_t index = r.read_u32();
    uint16_t length = r.read_u16();
    if (!r.ok || index >= chunk_count || r.left() < length)
        return;
    uint64_t at = uint64_t(index) * 1024;
    // Every chunk but the last is whole: a short one would leave a gap of
    // zeros that the game would boot from.
    if (at >= settings_size || length != std::min<uint64_t>(1024, settings_size - at))
        return;
    std::copy(r.p, r.p + length, settings.begin() + ptrdiff_t(at));
    chunks_received[index] = true;
    // chunks_done counts the unbroken run from the front: with 0, 1 and 3 here it is 2, and when 2
    // arrives it jumps to 4.
    while (chunks_done < chunk_count && chunks_received[chunks_done])
        ++chunks_done;
    // Repeated chunks are acked too, since a repeat may mean that the earlier ack was lost.
    send_ack();
    if (chunks_done == chunk_count) {
        say("the host's settings all here: starting the game");
        start_guest_game();
    }
}

// Slides a window of 32 chunks along the settings. The count is the guest's unbroken run, so it
// only moves forward; an ack without progress sends nothing and leaves the resend to
// handshake_timers.
void Session::on_ack(Reader& r) {
    uint32_t count = r.read_u32();
    uint64_t their_nonce = r.read_u64();
    if (!r.ok || their_nonce != nonce)
        return;
    if (!answer_acked) {
        answer_acked = true;
        if (count <= chunk_count)
            chunks_done = std::max(chunks_done, count);
        send_chunks(chunks_done, uint64_t(chunks_done) + 32);
        last_chunk_progress = now_ms;
    } else if (chunks_done < count && count <= chunk_count) {
        // Sends only what the window newly covers: moving from 0 to 5 sends 32 to 36, as 0 to 31
        // are already out.
        send_chunks(std::max<uint64_t>(uint64_t(chunks_done) + 32, count), uint64_t(count) + 32);
        chunks_done = count;
        last_chunk_progress = now_ms;
    }
}

void Session::on_ready(Reader& r) {
    uint64_t their_nonce = r.read_u64();
    // A guest with empty settings never sends an ack, so its ready serves as the first one and
    // must carry the nonce.
    if (!answer_acked) {
        if (!r.ok || their_nonce != nonce)
            return;
        answer_acked = true;
    }
    if (!game_begun) {
        say("the player's game is ready: starting this one");
        game_begun = true;
        game->take_peer_identity(peer_identity);
        if (!game->begin(settings)) {
            // Tell the guest at once rather than let it time out blaming the address.
            send_bye_thrice(0);
            push_event(not_started, "The game couldn't start.");
            return;
        }
        fill_ring();
    }
    // Does nothing when the match already runs, while the start below goes out for every ready,
    // which makes up for a lost one.
    begin_match();
    send_packet(packet_header(start, session_id));
}

// Boots the guest's game from the received settings. game_begun is set first, so that repeated
// answers and chunks are ignored from here on; handshake_timers then repeats ready until the match
// begins.
void Session::start_guest_game() {
    game_begun = true;
    game->take_peer_identity(peer_identity);
    if (!game->begin(settings))
        return abort_start();
    // The host's start comes a whole boot of its own later: filled now, the
    // ring takes only the pages written since when the match begins.
    fill_ring();
    just_begun = true;
    send_nonce_packet(ready);
}

// Resends whatever the current phase waits on, at most every 100 ms, and ends the session when the
// handshake takes longer than handshake_ms.
void Session::handshake_timers() {
    if (host && !session_id_known && !game_begun)
        return;  // a waiting host has no time-out
    if (now_ms - handshake_start > config.handshake_ms) {
        push_event(no_answer, host
                                  ? "Your opponent couldn't finish connecting."
                                  : "Couldn't reach the host: check the address, and that the host's game is waiting.");
        return;
    }
    if (now_ms - last_handshake_send < 100)
        return;
    if (host) {
        if (game_begun)
            return;
        if (answer_acked) {
            // No progress for two round trips, and at least 300 ms, means loss: a ping of 200 ms
            // waits 400 ms. The whole window is sent again from the first chunk the guest lacks.
            if (now_ms - last_chunk_progress >= std::max(2 * ping_ms, 300.0)) {
                send_chunks(chunks_done, uint64_t(chunks_done) + 32);
                last_chunk_progress = now_ms;
            }
        } else if (now_ms - last_handshake_send >= 200 && answers_sent < 10) {
            send_host_answer();
        }
        return;
    }
    // The guest's three phases: no answer yet repeats the hello, a booted game repeats ready, and
    // in between the ack tells the host again how far the chunks have come.
    if (chunk_count == 0 && peer_name.empty())
        send_hello();
    else if (game_begun)
        send_nonce_packet(ready);
    else
        send_ack();
    last_handshake_send = now_ms;
}

// Judges the peer's silence while the match runs. Being lost is tested first, so a long gap ends
// the match outright; a shorter one is reported once, until poll hears the peer and clears the
// flag.
void Session::watch_connection() {
    double silence = now_ms - last_heard;
    if (silence > config.lost_ms) {
        push_event(lost, "The connection to your opponent was lost.");
        return;
    }
    if (!interrupted && silence > config.interrupted_ms) {
        interrupted = true;
        events.push_back({interrupted_event, "Connection interrupted"});
    }
    // Goes out even when no frame runs, so that a stalled side doesn't look silent to the other.
    if (now_ms - last_sent >= 50)
        send_inputs();
}

// The order of the fields must match the reads in on_hello, and the 2 is the protocol number
// tested there. The identity comes last because it may be absent.
void Session::send_hello() {
    Bytes b = packet_header(hello, session_id);
    put_u16(b, 2);
    put_text8(b, own.game);
    put_text8(b, own.version);
    put_u64(b, own.rom);
    put_text8(b, own.name);
    put_u8(b, uint8_t(config.input_delay));
    if (!own.identity.empty())
        put_long_text(b, own.identity);
    send_packet(b);
    last_handshake_send = now_ms;
}

void Session::send_host_answer() {
    Bytes b = packet_header(host_answer, session_id);
    put_text8(b, own.name);
    put_u32(b, settings_size);
    put_u32(b, chunk_count);
    put_u64(b, nonce);
    if (!own.identity.empty())
        put_long_text(b, own.identity);
    send_packet(b);
    answers_sent += 1;
    last_handshake_send = now_ms;
}

void Session::send_chunks(uint64_t from, uint64_t to) {
    // The end is cut to chunk_count, so callers may ask past it, and a start beyond the end sends
    // nothing.
    for (uint64_t i = from; i < std::min<uint64_t>(to, chunk_count); ++i) {
        uint64_t at = i * 1024;
        uint64_t n = std::min<uint64_t>(1024, settings_size - at);
        Bytes b = packet_header(settings_chunk, session_id);
        put_u32(b, uint32_t(i));
        put_u16(b, uint16_t(n));
        b.insert(b.end(), settings.begin() + ptrdiff_t(at), settings.begin() + ptrdiff_t(at + n));
        send_packet(b);
    }
    last_handshake_send = now_ms;
}

void Session::send_ack() {
    Bytes b = packet_header(settings_ack, session_id);
    put_u32(b, chunks_done);
    put_u64(b, nonce);
    send_packet(b);
}

void Session::send_nonce_packet(int type) {
    Bytes b = packet_header(type, session_id);
    put_u64(b, nonce);
    send_packet(b);
}

// Nothing confirms a bye, so three copies make it likely that one arrives. If none does, the peer
// notices only through its own time-outs.
void Session::send_bye_thrice(uint8_t reason) {
    Bytes b = packet_header(bye, session_id);
    if (reason)
        put_u8(b, reason);
    for (int i = 0; i < 3; ++i)
        send_packet(b);
}

void Session::begin_match() {
    if (state != 0)
        return;
    say("the match begins (input delay " + std::to_string(config.input_delay) + ")");
    state = 1;
    // The first input_delay frames have no word of this player yet, so they are filled with zeros:
    // a delay of 2 gives two.
    local_inputs.assign(size_t(config.input_delay), 0);
    for (auto& slot : snapshots)
        game->save_state(slot);
    events.push_back({begun, peer_name});
}

void Session::fill_ring() {
    // One save, and the other slots copies of it: a save into a slot that
    // holds another reset's state scans the whole board, a copy only what
    // the save kept.
    if (snapshots.empty())
        return;
    game->save_state(snapshots[0]);
    for (size_t k = 1; k < snapshots.size(); ++k)
        base::copy_keeping_holes(snapshots[k], snapshots[0]);
}

// The bye has to go out before push_event, because poll takes and sends nothing more once state is
// 2.
void Session::leave(uint8_t reason) {
    if (state == 2)
        return;
    send_bye_thrice(reason);
    push_event(you_left, "You left the match.");
}

void Session::abort_start() {
    send_bye_thrice(0);
    push_event(not_started, "The game couldn't start from the host's settings.");
}

// The first reason wins: later calls return early, so end_reason and the single ended event stay
// as they were.
void Session::push_event(int reason, const std::string& text) {
    if (state == 2)
        return;
    say("ended: " + text);
    state = 2;
    end_reason = reason;
    events.push_back({ended, text});
}

}  // namespace vfnet
