// The button set-up: a pad or stick read raw, one input per step, made into
// an SDL gamepad mapping (see game_menus_controls.h).
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "ui/menus/game_menus_controls.h"
#include "ui/menus/game_menus_rows.h"
#include "app/settings/settings.h"
#include "ui/tr.h"

namespace frontend {

namespace {

// A step's place in the table is also its place in ButtonSetup::inputs, so an answer is matched to
// its mapping field and control by index alone.
struct Step {
    std::uint16_t label;
    const char* mapping;  // the SDL gamepad mapping field the input fills
    int control;          // whose first pad button a set-up moves, or -1
    std::int32_t standard;  // to this gamepad button
};

// The four directions and Menu have control -1, so set_standard_buttons passes them by and they
// only fill their mapping fields.
constexpr std::array<Step, setup_step_count> steps = {{
    {.label = tr::CTL_UP, .mapping = "dpup", .control = -1, .standard = pad_none},
    {.label = tr::CTL_DOWN, .mapping = "dpdown", .control = -1, .standard = pad_none},
    {.label = tr::CTL_LEFT, .mapping = "dpleft", .control = -1, .standard = pad_none},
    {.label = tr::CTL_RIGHT, .mapping = "dpright", .control = -1, .standard = pad_none},
    {.label = tr::CTL_GUARD, .mapping = "x", .control = control_guard, .standard = 2},  // west
    {.label = tr::CTL_PUNCH, .mapping = "a", .control = control_punch, .standard = 0},  // south
    {.label = tr::CTL_KICK, .mapping = "b", .control = control_kick, .standard = 1},    // east
    {.label = tr::CTL_START, .mapping = "start", .control = control_start, .standard = 6},
    {.label = tr::SETUP_MENU_STEP, .mapping = "back", .control = -1, .standard = pad_none},
}};

// Both are indexes into steps, counted from 0, and must change with it if a row is added or moved.
constexpr int start_step = 7, menu_step = 8;
constexpr std::uint64_t limit_ms = 10000;
// Raw axis distances from rest. An axis 12000 away counts as held but isn't taken as an answer, so
// a stick must come well back before the next step opens.
constexpr int take_past = 16000, held_past = 8000;

// Handed out in this order by setup_mapping_text to buttons that nothing else in the mapping uses.
constexpr const char* spare_names[] = {"leftshoulder", "rightshoulder", "lefttrigger", "righttrigger", "y",
                                       "misc1",        "paddle1",       "paddle2",     "paddle3",      "paddle4"};

// A clock set in ControlsFront comes before SDL's. Times that are compared must all come from
// here.
std::uint64_t now_ms(const ControlsFront& c) { return c.ticks ? c.ticks() : SDL_GetTicks64(); }

// The first test guards the unsigned subtraction: with now 5 and since 10 it would wrap to a huge
// number and count as past. Exactly 10000 ms is still within the limit.
bool past_limit(std::uint64_t now, std::uint64_t since) { return now > since && now - since > limit_ms; }

void make_idle(ButtonSetup& b) {
    if (b.joystick)
        SDL_JoystickClose(b.joystick);
    // Assigned in place, so the references to this object held by the capture's two callbacks stay
    // good.
    b = ButtonSetup{};
}

// Gives the set-up up with a message and drops the answers so far; neither the mappings nor the
// settings are touched. A null log prints nothing.
void stop_with(MenuFront& f, std::uint16_t toast, const char* log) {
    make_idle(f.controls->setup);
    f.menu->end_capture();
    f.menu->toast(tr::str(tr::text{toast}), 4);
    if (log)
        std::fprintf(stderr, "set up buttons: %s\n", log);
}

std::string guid_text(SDL_Joystick* j) {
    char buf[64];
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(j), buf, sizeof buf);
    return buf;
}

// This frame's input (a button, else a hat pointing one way, else an axis
// well off its rest) and whether anything is held at all.
struct Reading {
    // In the form SDL mappings use, such as "b3", "h0.1" (hat 0 up) or "-a1"; empty when nothing
    // can be taken.
    std::string input;
    bool held = false;
};

// Each loop runs to its end even after an input is found, so that held covers the whole device.
Reading read_joystick(const ButtonSetup& b) {
    Reading r;
    SDL_Joystick* j = b.joystick;
    for (int i = 0, n = SDL_JoystickNumButtons(j); i < n; ++i)
        if (SDL_JoystickGetButton(j, i)) {
            r.held = true;
            if (r.input.empty())
                r.input = "b" + std::to_string(i);
        }
    std::string hat;
    for (int i = 0, n = SDL_JoystickNumHats(j); i < n; ++i) {
        const Uint8 v = SDL_JoystickGetHat(j, i);
        if (v != SDL_HAT_CENTERED)
            r.held = true;
        // A diagonal such as up and right together (3) is held but names no input, since a step
        // needs one direction.
        if (hat.empty() && (v == SDL_HAT_UP || v == SDL_HAT_RIGHT || v == SDL_HAT_DOWN || v == SDL_HAT_LEFT))
            hat = "h" + std::to_string(i) + "." + std::to_string(v);
    }
    std::string axis;
    // Only axes whose rest was noted at the start can be compared with it.
    const int axes = std::min(SDL_JoystickNumAxes(j), int(b.axis_rest.size()));
    for (int i = 0; i < axes; ++i) {
        // Measured from rest, not from zero: a trigger resting at -32768 reads as untouched, and
        // fully pressed it gives 65535, which an int holds and the axis's own 16 bits wouldn't.
        const int d = int(SDL_JoystickGetAxis(j, i)) - int(b.axis_rest[size_t(i)]);
        if (std::abs(d) > held_past)
            r.held = true;
        if (axis.empty() && std::abs(d) > take_past)
            axis = (d > 0 ? "+a" : "-a") + std::to_string(i);
    }
    if (r.input.empty())
        r.input = hat.empty() ? axis : hat;
    return r;
}

// Gives each answered control its standard gamepad button, because the new mapping now makes the
// pressed input arrive as that button. Skipped steps leave their control alone.
void set_standard_buttons(Controls& c, const std::vector<std::string>& inputs) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& st = steps[i];
        if (st.control < 0 || i >= inputs.size() || inputs[i].empty())
            continue;
        // Any other control on the same button loses it. If Kick was on button 0, answering Punch
        // clears Kick, and Kick's own step then puts it on 1.
        for (int k = control_guard; k < control_count; ++k) {
            if (k != st.control && c.pads[size_t(k)] == st.standard)
                c.pads[size_t(k)] = pad_none;
            // The second button is cleared for the step's own control too, or it would have the
            // same button twice.
            if (c.pads2[size_t(k)] == st.standard)
                c.pads2[size_t(k)] = pad_none;
        }
        c.pads[size_t(st.control)] = st.standard;
    }
}

// Turns the answers into a mapping, gives it to SDL, and saves it only once SDL is seen to use it.
// Both failures return before any setting changes.
void finish(MenuFront& f) {
    ButtonSetup& b = f.controls->setup;
    SetupMapping m;
    m.guid = guid_text(b.joystick);
    const char* name = SDL_JoystickName(b.joystick);
    m.name = name ? name : "";
    m.inputs = b.inputs;
    m.earlier = b.earlier_mapping;
    m.axis_rest = b.axis_rest;
    m.buttons = SDL_JoystickNumButtons(b.joystick);
    // The player and the text are taken out first: make_idle closes the joystick and empties b, so
    // nothing may be read from b after it.
    const int player = b.player;
    const std::string text = setup_mapping_text(m);
    make_idle(b);
    f.menu->end_capture();

    if (SDL_GameControllerAddMapping(text.c_str()) < 0) {
        std::fprintf(stderr, "set up buttons: the mapping wasn't taken (%s): %s\n", SDL_GetError(), text.c_str());
        f.menu->toast(tr::str(tr::text{tr::SETUP_FAILED}), 4);
        return;
    }
    // A mapping of a higher rank (the environment's, or Steam's) keeps its
    // place; ours is then not the one SDL uses.
    std::string now;
    // SDL allocates this text and the caller must release it with SDL_free. Null leaves now empty,
    // which fails the test below.
    if (char* got = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(m.guid.c_str()))) {
        now = got;
        SDL_free(got);
    }
    // Compared from the comma after the GUID on, so the name and every entry must match, while
    // anything SDL adds after them does no harm.
    if (now.find(text.substr(m.guid.size())) == std::string::npos) {
        std::fprintf(stderr,
                     "set up buttons: the mapping wasn't taken (another, from Steam or SDL_GAMECONTROLLERCONFIG, "
                     "decides): %s\n",
                     text.c_str());
        f.menu->toast(tr::str(tr::text{tr::SETUP_STEAM}), 4);
        return;
    }
    std::fprintf(stderr, "set up buttons: %s\n", text.c_str());
    f.controls->generated_pad_mappings.erase(m.guid);
    // The old saved mapping for this GUID goes before the new one is added, so that the two don't
    // stand side by side.
    remove_pad_mapping(f.s->pad_mapping, m.guid);
    f.s->pad_mapping.push_back(text);

    // Players are 0 and 1. SDL looks mappings up by GUID, so a second pad of the same kind gets
    // this mapping as well, and its player's controls must follow.
    const int other = 1 - player;
    std::optional<PadInfo> other_pad = f.controls->open_pad ? f.controls->open_pad(other) : std::nullopt;
    const bool both = other_pad && other_pad->guid == m.guid;
    set_standard_buttons(f.s->controls[size_t(player)], m.inputs);
    if (both)
        set_standard_buttons(f.s->controls[size_t(other)], m.inputs);
    rows::raise(f);
    if (f.menu->is_open())
        f.menu->refresh();
    const std::string p = std::to_string(player + 1);
    f.menu->toast(both ? tr::format(tr::text{tr::SETUP_DONE_BOTH}, {{"player", p}, {"other", std::to_string(other + 1)}})
                       : tr::format(tr::text{tr::SETUP_DONE}, {{"player", p}}),
                  4);
}

// Stores one answer, empty for a skipped step, and moves on. Every step adds exactly one entry,
// which keeps inputs in line with steps.
void record(MenuFront& f, const std::string& input, std::uint64_t now) {
    ButtonSetup& b = f.controls->setup;
    std::fprintf(stderr, "set up buttons: %s is %s\n", tr::english(tr::text{steps[size_t(b.step)].label}),
                 input.empty() ? "skipped" : input.c_str());
    b.inputs.push_back(input);
    // Without this the same press, still down in the next frame, would be read again for the next
    // step.
    b.waiting_for_release = true;
    b.time = now;
    if (++b.step < setup_step_count)
        start_button_capture(f);
    else
        finish(f);
}

struct Field {
    std::string name, input;
};

// The entries of a mapping text after its GUID and name.
std::vector<Field> entries_of(const std::string& mapping) {
    std::vector<Field> out;
    size_t at = 0;
    // Takes "guid,Pad,a:b0," as four fields: the first two are passed over, a:b0 is kept, and the
    // empty last one has no colon. A text without a final comma ends the loop too, as at then
    // passes the size.
    for (int field = 0; at <= mapping.size(); ++field) {
        size_t comma = mapping.find(',', at);
        if (comma == std::string::npos)
            comma = mapping.size();
        const std::string f = mapping.substr(at, comma - at);
        const size_t colon = f.find(':');
        if (field >= 2 && colon != std::string::npos)
            out.push_back({f.substr(0, colon), f.substr(colon + 1)});
        at = comma + 1;
    }
    return out;
}

}  // namespace

// Builds the text in order of weight: the answers, the earlier mapping, a guess at the left stick,
// then spare buttons. Each later pass adds only what the entries before it leave free.
std::string setup_mapping_text(const SetupMapping& m) {
    std::vector<Field> es;
    auto has_name = [&es](const std::string& n) {
        for (const Field& e : es)
            if (e.name == n)
                return true;
        return false;
    };
    auto has_input = [&es](const std::string& v) {
        for (const Field& e : es)
            if (e.input == v)
                return true;
        return false;
    };
    for (size_t i = 0; i < steps.size() && i < m.inputs.size(); ++i)
        if (!m.inputs[i].empty())
            es.push_back({steps[i].mapping, m.inputs[i]});
    // An earlier entry is dropped if its field or its input is now used: with "a:b1" answered,
    // both an old "a:b0" and an old "b:b1" go, and "y:b3" stays.
    for (const Field& e : entries_of(m.earlier))
        if (e.name != "platform" && e.name != "crc" && !has_name(e.name) && !has_input(e.input))
            es.push_back(e);
    // Axes 0 and 1 are taken for a left stick only if both rest near the centre, which a trigger
    // resting at one end doesn't.
    if (!has_name("leftx") && !has_input("a0") && !has_input("a1") && m.axis_rest.size() >= 2 &&
        std::abs(int(m.axis_rest[0])) < held_past && std::abs(int(m.axis_rest[1])) < held_past) {
        es.push_back({"leftx", "a0"});
        if (!has_name("lefty"))
            es.push_back({"lefty", "a1"});
    }
    // Only moves forward, so no spare name is given twice. Once the names run out, the buttons
    // left stay unmapped.
    size_t spare = 0;
    for (int i = 0; i < m.buttons; ++i) {
        const std::string b = "b" + std::to_string(i);
        if (has_input(b))
            continue;
        while (spare < std::size(spare_names) && has_name(spare_names[spare]))
            ++spare;
        if (spare == std::size(spare_names))
            break;
        es.push_back({spare_names[spare++], b});
    }

    // Commas part the fields of a mapping, so one inside the name would shift everything after it.
    std::string name = m.name.empty() ? "Joystick" : m.name;
    for (char& c : name)
        if (c == ',')
            c = ' ';
    std::string text = m.guid + "," + name + ",";
    for (const Field& e : es)
        text += e.name + ":" + e.input + ",";
    return text;
}

// Opens the player's pad raw and notes what the later frames need. The pad's position at this
// moment becomes its rest, so a stick held over now would be measured from there.
void begin_button_setup(MenuFront& f, int player) {
    if (!f.controls)
        return;
    ControlsFront& c = *f.controls;
    if (!c.open_pad || !c.open_pad(player)) {
        f.menu->toast(tr::str(tr::text{tr::SETUP_NO_PAD}), 4);
        return;
    }
    // Closes the joystick of a set-up still under way before its handle is overwritten.
    make_idle(c.setup);
    const int device = c.device_index ? c.device_index(player) : -1;
    SDL_Joystick* j = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
    if (!j) {
        f.menu->toast(tr::str(tr::text{tr::SETUP_UNREADABLE}), 4);
        return;
    }
    ButtonSetup& b = c.setup;
    b.player = player;
    b.joystick = j;
    b.time = now_ms(c);
    for (int i = 0, n = SDL_JoystickNumAxes(j); i < n; ++i)
        b.axis_rest.push_back(SDL_JoystickGetAxis(j, i));
    char* mapping = nullptr;
    // The mapping in use now, from the open controller if there is one, else by GUID. It fills the
    // fields the player skips or isn't asked for.
    if (SDL_GameController* gc = SDL_GameControllerFromInstanceID(SDL_JoystickInstanceID(j)))
        mapping = SDL_GameControllerMapping(gc);
    else
        mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUID(j));
    if (mapping) {
        b.earlier_mapping = mapping;
        SDL_free(mapping);
    }
    const char* name = SDL_JoystickName(j);
    std::fprintf(stderr, "set up buttons: player %d, %s (%s): %d buttons, %d hats, %d axes\n", player + 1,
                 name ? name : "", guid_text(j).c_str(), SDL_JoystickNumButtons(j), SDL_JoystickNumHats(j),
                 SDL_JoystickNumAxes(j));
    start_button_capture(f);
}

// Called again for every step to show its prompt; reading the pad is left to set_up_buttons.
void start_button_capture(MenuFront& f) {
    ButtonSetup& b = f.controls->setup;
    const std::string prompt =
        tr::format(tr::text{tr::SETUP_PRESS}, {{"button", tr::str(tr::text{steps[size_t(b.step)].label})},
                                               {"player", std::to_string(b.player + 1)},
                                               {"n", std::to_string(b.step + 1)},
                                               {"of", std::to_string(setup_step_count)}});
    f.menu->begin_capture(
        prompt,
        [&b](const SDL_Event& e) {
            // Only notes the wish, which set_up_buttons acts on in its next pass. Escape doesn't
            // get this far: capture_event cancels on it before asking the handler.
            if (e.type == SDL_KEYDOWN &&
                (e.key.keysym.scancode == SDL_SCANCODE_DELETE || e.key.keysym.scancode == SDL_SCANCODE_BACKSPACE))
                b.skip_request = true;
            return false;  // the pad, read each frame, moves the set-up on
        },
        [&b] {
            make_idle(b);
            std::fprintf(stderr, "set up buttons: stopped\n");
        });
}

// Runs the set-up one frame at a time. The checks come in order: capture gone, pad gone, release,
// skip, new input, time limit; a frame records one answer at most.
void set_up_buttons(MenuFront& f) {
    if (!f.controls || f.controls->setup.player < 0)
        return;
    ButtonSetup& b = f.controls->setup;
    // The capture was ended from elsewhere, so the joystick is closed and no message is shown.
    if (!f.menu->capture_active()) {
        make_idle(b);
        return;
    }
    if (!SDL_JoystickGetAttached(b.joystick)) {
        stop_with(f, tr::SETUP_DISCONNECTED, nullptr);
        return;
    }
    const std::uint64_t now = now_ms(*f.controls);
    const Reading r = read_joystick(b);
    // The time starts again at release, so each step has its full 10 s. A skip asked for meanwhile
    // is kept until then.
    if (b.waiting_for_release) {
        if (!r.held) {
            b.waiting_for_release = false;
            b.time = now;
        } else if (past_limit(now, b.time)) {
            stop_with(f, tr::SETUP_HELD, "something held for 10 s");
        }
        return;
    }
    bool skip = b.skip_request;
    // Pressing Start again at the Menu step skips it, for pads with no button to spare: if Start
    // was "b9", "b9" here means no Menu button.
    if (b.step == menu_step && !r.input.empty() && b.inputs.size() > size_t(start_step) &&
        r.input == b.inputs[size_t(start_step)])
        skip = true;
    if (skip) {
        b.skip_request = false;
        record(f, "", now);
        return;
    }
    if (!r.input.empty()) {
        // An input that already answered a step is ignored and the time runs on. Skipped steps are
        // stored empty and can't match here.
        bool taken = false;
        for (const std::string& earlier : b.inputs)
            taken = taken || earlier == r.input;
        if (!taken) {
            record(f, r.input, now);
            return;
        }
    }
    if (!past_limit(now, b.time))
        return;
    // Menu alone may time out without losing the rest. Its empty answer lets setup_mapping_text
    // keep the earlier mapping's "back" entry, if its input is still free.
    if (b.step == menu_step) {
        std::fprintf(stderr, "set up buttons: Menu not pressed for 10 s: kept as it was\n");
        b.inputs.push_back("");
        finish(f);
        return;
    }
    stop_with(f, tr::SETUP_TIMEOUT, "nothing pressed for 10 s");
}

}  // namespace frontend
