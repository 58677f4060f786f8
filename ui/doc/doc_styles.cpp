#include "ui/doc/doc_styles.h"

#include <cctype>

#include <litehtml.h>

namespace ui {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The class and id names every element of the selector's chain needs.
void selector_needs(const litehtml::css_selector& sel, std::vector<std::string>& out) {
    for (const litehtml::css_attribute_selector& a : sel.m_right.m_attrs) {
        if (a.condition != litehtml::select_equal)
            continue;
        std::string name = lower(a.attribute);
        if (name == "class")
            for (const std::string& w : a.class_val)
                if (!w.empty())
                    out.push_back("." + lower(w));
        if (name == "id" && !a.val.empty())
            out.push_back("#" + lower(a.val));
    }
    if (sel.m_left)
        selector_needs(*sel.m_left, out);
}

}  // namespace

sheet_rules::sheet_rules() = default;
sheet_rules::~sheet_rules() = default;

void sheet_rules::parse(const std::string& css) {
    all_ = std::make_unique<litehtml::context>();
    all_->load_master_stylesheet(css.c_str());
    kept_ = std::make_unique<litehtml::context>();
    needs_.clear();
    for (const litehtml::css_selector::ptr& sel : all_->master_css().selectors()) {
        needs_.emplace_back();
        selector_needs(*sel, needs_.back());
    }
    keep_.clear();
    kept_count_ = needs_.size();
}

litehtml::context* sheet_rules::for_markup(std::string_view html) {
    if (!all_)
        return nullptr;
    auto names = markup_names(html);
    if (!names) {
        kept_count_ = needs_.size();
        return all_.get();
    }
    std::vector<bool> keep(needs_.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < needs_.size(); ++i) {
        bool ok = true;
        for (const std::string& need : needs_[i])
            ok = ok && names->count(need) != 0;
        keep[i] = ok;
        n += ok;
    }
    kept_count_ = n;
    if (keep != keep_) {
        // litehtml's sheet offers no way to add a parsed rule; its list is
        // an ordinary member behind a const accessor. The rules stay in the
        // parsed (sorted) order, so the cascade is unchanged.
        auto& rules = const_cast<litehtml::css_selector::vector&>(kept_->master_css().selectors());
        rules.clear();
        const auto& all = all_->master_css().selectors();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (keep[i])
                rules.push_back(all[i]);
        keep_ = std::move(keep);
    }
    return kept_.get();
}

std::optional<std::unordered_set<std::string>> markup_names(std::string_view t) {
    std::unordered_set<std::string> out;
    std::size_t i = 0;
    while ((i = t.find('<', i)) != std::string_view::npos) {
        ++i;
        if (i >= t.size() || !std::isalpha(static_cast<unsigned char>(t[i])))
            continue;
        while (i < t.size() && !space(t[i]) && t[i] != '>' && t[i] != '/')
            ++i;
        // The attributes, up to the end of the tag.
        while (i < t.size() && t[i] != '>') {
            if (space(t[i]) || t[i] == '/') {
                ++i;
                continue;
            }
            std::size_t name_at = i;
            while (i < t.size() && !space(t[i]) && t[i] != '=' && t[i] != '>' && t[i] != '/')
                ++i;
            std::string name = lower(t.substr(name_at, i - name_at));
            while (i < t.size() && space(t[i]))
                ++i;
            if (i >= t.size() || t[i] != '=')
                continue;
            ++i;
            while (i < t.size() && space(t[i]))
                ++i;
            std::string_view value;
            if (i < t.size() && (t[i] == '"' || t[i] == '\'')) {
                std::size_t end = t.find(t[i], i + 1);
                if (end == std::string_view::npos)
                    end = t.size();
                value = t.substr(i + 1, end - i - 1);
                i = std::min(end + 1, t.size());
            } else {
                std::size_t at = i;
                while (i < t.size() && !space(t[i]) && t[i] != '>')
                    ++i;
                value = t.substr(at, i - at);
            }
            if (name != "class" && name != "id")
                continue;
            if (value.find('&') != std::string_view::npos)
                return std::nullopt;
            if (name == "id") {
                out.insert("#" + lower(value));
                continue;
            }
            for (std::size_t k = 0; k < value.size();) {
                while (k < value.size() && space(value[k]))
                    ++k;
                std::size_t e = k;
                while (e < value.size() && !space(value[e]))
                    ++e;
                if (e > k)
                    out.insert("." + lower(value.substr(k, e - k)));
                k = e;
            }
        }
    }
    return out;
}

}  // namespace ui
