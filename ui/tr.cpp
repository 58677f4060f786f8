/*
 * Looks up interface texts by id in the current language, falling back to English, and fills
 * {name} placeholders. The functions share the tables held by the(): the fixed English rows, the
 * translations put in by set_text and the language chosen by apply_language. A line keeps a text
 * id and arguments instead of finished words, so render can produce it later in whichever language
 * is asked for.
 */
#include "ui/tr.h"

#include <memory>
#include <unordered_map>

namespace tr {

namespace {

struct row {
    std::uint16_t id;
    const char* key;
    const char* english;
};

constexpr row english_rows[] = {
#include "ui/tr_english.inc"
};

struct tables {
    std::array<const row*, max_id + 1> english{};
    std::array<std::unordered_map<std::uint16_t, std::string>, language_count> others;
    int current = 0;
};

// Built on first use, so no order of static start-up matters.
tables& the() {
    static tables t = [] {
        // Ids index the array directly, so no row may have one above max_id.
        tables made;
        for (const row& r : english_rows)
            made.english[r.id] = &r;
        return made;
    }();
    return t;
}

const char* in_language(int language, std::uint16_t id) {
    tables& t = the();
    if (id > max_id)
        return "";
    // Language 0 and numbers out of range go straight to English. A translation that is present
    // hides the English even when it is an empty string.
    if (language > 0 && language < language_count) {
        auto& over = t.others[language];
        if (auto it = over.find(id); it != over.end())
            return it->second.c_str();
    }
    const row* r = t.english[id];
    return r ? r->english : "";
}

template <typename Lookup>
std::string fill(std::string_view text, Lookup&& value_of) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // A brace that is never closed, or whose name value_of doesn't know, is copied as it
        // stands: "{n} of {m}" with only n = 2 gives "2 of {m}". Inserted values aren't scanned
        // again.
        std::size_t close = text[i] == '{' ? text.find('}', i) : std::string_view::npos;
        if (close != std::string_view::npos && value_of(text.substr(i + 1, close - i - 1), out)) {
            i = close + 1;
            continue;
        }
        out += text[i++];
    }
    return out;
}

}  // namespace

const char* text::c_str() const { return in_language(the().current, id); }

std::string_view text::key() const {
    const row* r = id <= max_id ? the().english[id] : nullptr;
    return r ? r->key : "";
}

std::string str(text t) { return t.c_str(); }
// The pointer leads into the tables and may dangle once set_text replaces this text; str gives a
// copy to keep.
const char* cstr(text t) { return t.c_str(); }
const char* english(text t) { return in_language(0, t.id); }

std::string format_pairs(std::string_view given, pairs args) {
    return fill(given, [&](std::string_view name, std::string& out) {
        for (const auto& [k, v] : args)
            if (k == name) {
                out += v;
                return true;
            }
        return false;
    });
}

std::string format(text t, pairs args) { return format_pairs(t.c_str(), args); }

line make_line(text t, std::vector<std::pair<std::string, line>> args) {
    return line{t.id, {}, std::move(args)};
}

// Id -1 marks a literal. It has no arguments, so render leaves its braces untouched.
line make_line(std::string literal) { return line{-1, std::move(literal), {}}; }

std::string render(const line& l, int language) {
    std::string_view base = l.id >= 0 ? std::string_view(in_language(language, static_cast<std::uint16_t>(l.id)))
                                      : std::string_view(l.literal);
    return fill(base, [&](std::string_view name, std::string& out) {
        for (const auto& [k, v] : l.args)
            if (k == name) {
                out += render(v, language);
                return true;
            }
        return false;
    });
}

void apply_language(int language) {
    // A number out of range selects English.
    the().current = language >= 0 && language < language_count ? language : 0;
}

int current_language() { return the().current; }

// English can't be replaced: language 0 is ignored, as are languages and ids out of range.
void set_text(int language, text t, std::string value) {
    if (language > 0 && language < language_count && t.id <= max_id)
        the().others[language][t.id] = std::move(value);
}

}  // namespace tr
