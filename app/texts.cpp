/*
 * Forwards both calls to the tr functions, wrapping each id in a tr::text first.
 */
#include "app/texts.h"

#include "ui/tr.h"

namespace texts {

std::string_view english(Id id) { return tr::english(tr::text{id}); }

std::string format(Id id, std::initializer_list<std::pair<std::string_view, std::string_view>> args) {
    return tr::format(tr::text{id}, args);
}

}  // namespace texts
