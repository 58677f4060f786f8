#pragma once
// A document's style sheet parsed once, and for each markup only the rules
// that can match it. litehtml tries every rule on every element; a rule that
// names a class or id the markup never writes can match nothing, and the
// screen sheet holds the rules of every screen while a page uses few.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace litehtml {
class context;
}

namespace ui {

class sheet_rules {
public:
    sheet_rules();
    ~sheet_rules();
    // The style text, parsed now; the kept rules start over.
    void parse(const std::string& css);
    bool parsed() const { return all_ != nullptr; }
    // The rules to build this HTML with, in the sheet's order.
    litehtml::context* for_markup(std::string_view html);
    // How many rules the last for_markup kept, and how many the sheet has.
    std::size_t kept() const { return kept_count_; }
    std::size_t total() const { return needs_.size(); }

private:
    std::unique_ptr<litehtml::context> all_, kept_;
    // For each rule, the lower-case ".class" and "#id" names it needs.
    std::vector<std::vector<std::string>> needs_;
    std::vector<bool> keep_;
    std::size_t kept_count_ = 0;
};

// The lower-case ".class" and "#id" names written in the tags of HTML, or
// nothing when one is written in a way not read here (an entity in it).
std::optional<std::unordered_set<std::string>> markup_names(std::string_view html);

}  // namespace ui
