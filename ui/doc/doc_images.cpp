/*
 * Loads PNG and BMP files as RGBA pictures and resolves the source of an img to a picture and a
 * cell in it. declare() records which sheet and rectangle a sprite name stands for, without
 * opening the sheet; find() loads it on first request through file(), which keeps the result.
 * sprite_sources() rewrites markup so that a sprite attribute reaches find() as a "sprite:"
 * source. Sheets must therefore be declared before their sprites are looked up.
 */
#include "ui/doc/doc_images.h"

#include <png.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

namespace ui {

namespace {

// The result is a view into the caller's text, so it lives no longer than that text. The casts
// matter because isspace is undefined for negative char values.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Whole numbers, each optionally followed by "px".
std::vector<int> numbers(std::string_view s) {
    std::vector<int> out;
    std::size_t i = 0;
    while (i < s.size()) {
        // Whatever is neither a digit nor a minus sign separates numbers, units included: "-8px 0
        // 16px 16px" gives -8, 0, 16, 16.
        while (i < s.size() && !std::isdigit(static_cast<unsigned char>(s[i])) && s[i] != '-')
            ++i;
        if (i >= s.size())
            break;
        bool neg = s[i] == '-';
        if (neg)
            ++i;
        long v = 0;
        // Stops growing once v reaches a million, which keeps it below ten million; the loop after
        // it drops the remaining digits so they do not start another number.
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && v < 1000000)
            v = v * 10 + (s[i++] - '0');
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i;
        out.push_back(static_cast<int>(neg ? -v : v));
    }
    return out;
}

// Names get appended to a folder path, so ".." is refused anywhere in the name, even in "a..png".
// Subfolders such as "icons/a.png" pass.
bool safe_name(std::string_view name) {
    return !name.empty() && name.front() != '/' && name.find("..") == std::string_view::npos &&
           name.find('\\') == std::string_view::npos;
}

// The top byte is widened to unsigned first, since shifting a promoted int by 24 could run into
// its sign bit.
std::uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// The value of a bit field, scaled to 8 bits.
std::uint8_t field(std::uint32_t px, std::uint32_t mask) {
    // An absent field reads as full, which makes a picture without an alpha mask opaque. It also
    // keeps the loop below from running forever on a zero mask.
    if (mask == 0)
        return 255;
    int shift = 0;
    while (!(mask >> shift & 1))
        ++shift;
    std::uint32_t top = mask >> shift, v = (px & mask) >> shift;
    // Stretches the field's own maximum to 255: mask 0x7C00 has top 31, so a value of 16 becomes
    // 131.
    return static_cast<std::uint8_t>(v * 255 / top);
}

}  // namespace

bool read_png_picture(const std::string& path, picture& out) {
    out = picture{};
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str()))
        return false;
    // Beginning the read filled in the file's own format; replacing it makes libpng convert the
    // pixels to RGBA while finishing.
    img.format = PNG_FORMAT_RGBA;
    // Checked before the buffer is allocated, so one picture takes at most 8192 x 8192 x 4 bytes,
    // 256 MiB.
    if (img.width == 0 || img.height == 0 || img.width > 8192 || img.height > 8192) {
        png_image_free(&img);
        return false;
    }
    std::vector<std::uint8_t> px(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, px.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    // The size is set only after the pixels were read, so a failed read leaves w at 0, which
    // file() takes as no picture.
    out.w = static_cast<int>(img.width);
    out.h = static_cast<int>(img.height);
    out.px = std::move(px);
    return true;
}

bool read_bmp_picture(const std::string& path, picture& out) {
    out = picture{};
    std::ifstream f(path, std::ios::binary);
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M')
        return false;
    const std::uint32_t offset = le32(&d[10]), header = le32(&d[14]);
    if (header < 40 || 14 + header > d.size())
        return false;
    const std::int32_t w = static_cast<std::int32_t>(le32(&d[18])), hh = static_cast<std::int32_t>(le32(&d[22]));
    const int bits = le16(&d[28]);
    const std::uint32_t compression = le32(&d[30]);
    const bool top_down = hh < 0;
    // A negative height marks rows stored from the top down. It is widened before the sign change
    // because the lowest 32-bit value has no positive counterpart.
    const std::int64_t h = top_down ? -static_cast<std::int64_t>(hh) : hh;
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192 || (bits != 24 && bits != 32))
        return false;
    std::uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, bits == 32 ? 0xFF000000u : 0u};
    if (compression == 3 || compression == 6) {
        if (d.size() < 14 + 40 + 12)
            return false;
        for (int i = 0; i < 3; ++i)
            masks[i] = le32(&d[54 + 4 * i]);
        masks[3] = header >= 56 || compression == 6 ? le32(&d[66]) : 0;
    } else if (compression != 0) {
        return false;
    }
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 15 bytes, stored as 16.
    const std::size_t stride = (static_cast<std::size_t>(w) * bits / 8 + 3) & ~std::size_t(3);
    // The offset is compared first so that the subtraction cannot wrap; dividing avoids a product
    // that might overflow.
    if (offset > d.size() || (d.size() - offset) / stride < static_cast<std::size_t>(h))
        return false;
    out.w = w;
    out.h = static_cast<int>(h);
    out.px.assign(static_cast<std::size_t>(w) * h * 4, 0);
    for (std::int64_t y = 0; y < h; ++y) {
        // Bottom-up files keep the last row first, so output row 0 is read from stored row h - 1.
        const unsigned char* row = &d[offset + stride * static_cast<std::size_t>(top_down ? y : h - 1 - y)];
        std::uint8_t* o = &out.px[static_cast<std::size_t>(y) * w * 4];
        for (std::int32_t x = 0; x < w; ++x, o += 4) {
            // Three bytes are put together in the same order as four, so the default masks fit
            // both depths.
            std::uint32_t v = bits == 32 ? le32(row + x * 4)
                                         : row[x * 3] | row[x * 3 + 1] << 8 | std::uint32_t(row[x * 3 + 2]) << 16;
            o[0] = field(v, masks[0]);
            o[1] = field(v, masks[1]);
            o[2] = field(v, masks[2]);
            o[3] = field(v, masks[3]);
        }
    }
    // 32 bits without fields: the fourth byte is only alpha when some pixel uses it.
    if (bits == 32 && compression == 0) {
        bool any = false;
        for (std::size_t i = 3; i < out.px.size() && !any; i += 4)
            any = out.px[i] != 0;
        // Runs only when the loop above found no alpha at all; the picture would otherwise be
        // fully transparent.
        for (std::size_t i = 3; i < out.px.size() && !any; i += 4)
            out.px[i] = 255;
    }
    return true;
}

bool read_picture(const std::string& path, picture& out) {
    std::ifstream f(path, std::ios::binary);
    char head[2] = {};
    f.read(head, 2);
    // Fails for a missing file and for one shorter than two bytes. The content, not the file's
    // extension, picks the reader.
    if (!f)
        return false;
    f.close();
    return head[0] == 'B' && head[1] == 'M' ? read_bmp_picture(path, out) : read_png_picture(path, out);
}

images::images(std::vector<std::string> folders) : folders_(std::move(folders)) {}

void images::declare(std::string_view css) {
    const std::string_view at = "@spritesheet";
    for (std::size_t i = css.find(at); i != std::string_view::npos; i = css.find(at, i + 1)) {
        std::size_t open = css.find('{', i), close = css.find('}', open == std::string_view::npos ? i : open);
        // A block that is never closed ends the scan; sprites from earlier blocks stay.
        if (open == std::string_view::npos || close == std::string_view::npos)
            return;
        std::string file;
        std::vector<std::pair<std::string, box>> cells;
        std::string_view body = css.substr(open + 1, close - open - 1);
        for (std::size_t s = 0; s < body.size();) {
            std::size_t e = body.find(';', s);
            if (e == std::string_view::npos)
                e = body.size();
            std::string_view decl = body.substr(s, e - s);
            s = e + 1;
            std::size_t colon = decl.find(':');
            if (colon == std::string_view::npos)
                continue;
            std::string_view key = trim(decl.substr(0, colon)), value = trim(decl.substr(colon + 1));
            if (key == "src") {
                file = std::string(value);
                continue;
            }
            std::vector<int> n = numbers(value);
            // Needs exactly four numbers and a positive size. The position is tested in find(),
            // once the sheet's size is known.
            if (n.size() == 4 && n[2] > 0 && n[3] > 0)
                cells.emplace_back(std::string(key), box{n[0], n[1], n[2], n[3]});
        }
        if (!safe_name(file))
            continue;
        // Stored only now because src may come after the cells in the block. A name declared again
        // replaces the earlier sprite, whichever sheet it was in.
        for (auto& [name, cell] : cells)
            sprites_[name] = sprite{file, cell};
        i = close;
    }
}

const picture* images::file(const std::string& name) {
    auto it = files_.find(name);
    if (it == files_.end()) {
        picture p;
        for (const std::string& folder : folders_)
            if (read_picture(folder + "/" + name, p))
                break;
        // Failures are stored as an empty picture, so the folders are not searched again for that
        // name. Map entries do not move, so the returned pointer stays good for the life of this
        // object.
        it = files_.emplace(name, std::move(p)).first;
    }
    return it->second.w > 0 ? &it->second : nullptr;
}

const picture* images::find(std::string_view src, box& cell) {
    if (src.rfind("sprite:", 0) == 0) {
        auto s = sprites_.find(src.substr(7));
        if (s == sprites_.end())
            return nullptr;
        const picture* p = file(s->second.file);
        if (!p)
            return nullptr;
        const box& c = s->second.cell;
        // The cell must lie wholly inside the sheet: in one 64 wide, x 48 with width 16 fits and x
        // 56 does not. The cap in numbers() keeps these sums within int.
        if (c.x < 0 || c.y < 0 || c.x + c.w > p->w || c.y + c.h > p->h)
            return nullptr;
        cell = c;
        return p;
    }
    if (!safe_name(src))
        return nullptr;
    const picture* p = file(std::string(src));
    if (p)
        cell = box{0, 0, p->w, p->h};
    return p;
}

std::string sprite_sources(std::string_view markup) {
    std::string out;
    out.reserve(markup.size());
    std::size_t at = 0;
    for (std::size_t lt; (lt = markup.find("<img", at)) != std::string_view::npos;) {
        std::size_t gt = markup.find('>', lt);
        // An unclosed tag ends the rewriting; the rest is copied unchanged after the loop.
        if (gt == std::string_view::npos)
            break;
        std::string_view tag = markup.substr(lt, gt - lt);
        std::size_t s = tag.find(" sprite=\"");
        out.append(markup.substr(at, lt - at));
        // A tag that has its own src keeps it, and its sprite attribute then has no effect here.
        if (s != std::string_view::npos && tag.find(" src=\"") == std::string_view::npos) {
            std::size_t v = s + 9, e = tag.find('"', v);
            if (e != std::string_view::npos) {
                // The source goes in right after the tag name and the sprite attribute stays: img
                // sprite="coin" becomes img src="sprite:coin" sprite="coin".
                out.append(tag.substr(0, 4));
                out += " src=\"sprite:";
                out.append(tag.substr(v, e - v));
                out += "\"";
                out.append(tag.substr(4));
                // The closing bracket is not copied yet; it opens the next stretch of plain text.
                at = gt;
                continue;
            }
        }
        out.append(tag);
        at = gt;
    }
    out.append(markup.substr(at));
    return out;
}

}  // namespace ui
