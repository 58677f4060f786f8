// Fuzzes the document layer on menu markup: the markup rewrite, then a
// document loaded from the markup and a style sheet (the input cut in two
// at its first NUL), changed by id as the menus change theirs (its inner
// markup written twice, the second time edited in place where it can be),
// laid out and drawn into a small picture.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "ui/doc/doc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::shared_ptr<ui::fonts> fonts = ui::load_fonts(QV_SOURCE_DIR "/assets");
    if (!fonts) std::abort();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t cut = std::min(text.find('\0'), text.size());
    const std::string_view rml = text.substr(0, cut), rcss = cut < text.size() ? text.substr(cut + 1) : "";
    (void)ui::rewrite_markup(rml, 1.5);

    ui::document doc(fonts);
    doc.set_size(160, 120, size & 1 ? 1.0 : 2.0);
    doc.load(rml, rcss);
    // The first id in the markup, as the menus address their rows.
    std::string id;
    if (size_t at = rml.find("id=\""); at != std::string_view::npos) {
        std::string_view rest = rml.substr(at + 4);
        id = std::string(rest.substr(0, std::min(rest.find('"'), size_t(32))));
    }
    if (!id.empty() && doc.exists(id)) {
        // The input's own markup, then again with other letters and digits
        // (as many tags): edited in place where the document can be.
        std::string inner(rml.substr(rml.size() / 2)), again = inner;
        for (char& c : again)
            c = c == 'a' ? 'b' : c == 'b' ? 'a' : c >= '0' && c < '9' ? char(c + 1) : c;
        doc.set_inner(id, inner);
        doc.layout();
        doc.set_inner(id, again);
        (void)doc.text_boxes(id);
        doc.set_class(id, "selected", true);
        doc.set_property(id, "width", "40px");
        doc.set_inner(id, "<b>x</b> &amp; y");
        doc.set_opacity(id, 0.5f);
        (void)doc.element_box(id);
    }
    doc.layout();
    (void)doc.row_at(10, 10);
    ui::rgba_image out;
    doc.draw(out);
    if (out.px.size() != size_t(out.w) * size_t(out.h) * 4) std::abort();
    return 0;
}
