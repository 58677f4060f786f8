// GD-ROM track list from a CHD's CHGD metadata, sector reads through a one-hunk
// cache, and lookups in ISO 9660 directory sectors.
#include "board/romset/gdrom_disc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/byte_order.h"

namespace {

constexpr int frame_bytes = 2448;
constexpr int raw_data_offset = 16;  // sync and header come first in a raw sector

}  // namespace

bool GdromDisc::open_disc(const std::string& path) {
    close();
    this->path = path;
    chd::Error e = chd::File::open(path, chd_);
    if (e == chd::Error::not_regular) {
        error = path + " is not a regular file";
        return false;
    }
    if (e != chd::Error::none) {
        error = "cannot open " + path + ": " + chd::error_string(e);
        return false;
    }
    hunk_bytes_ = chd_->header().hunk_bytes;
    frames_per_hunk_ = hunk_bytes_ / frame_bytes;
    if (frames_per_hunk_ == 0) {
        error = "cannot open " + path + ": hunks are smaller than one 2448-byte frame";
        close();
        return false;
    }
    hunk_.assign(hunk_bytes_, 0);

    int64_t chd_frames = 0, lba = 0;
    for (uint32_t i = 0;; ++i) {
        chd::Metadata m;
        if (chd_->metadata(chd::gdrom_track_tag, i, m) != chd::Error::none) break;
        char text[256] = {};
        if (!m.data.empty()) std::memcpy(text, m.data.data(), std::min<size_t>(m.data.size(), 255));
        int number = 0, frames = 0, pad = 0, pregap = 0, postgap = 0;
        char type[32] = {}, subtype[32] = {}, pgtype[32] = {}, pgsub[32] = {};
        int fields = std::sscanf(text,
                                 "TRACK:%d TYPE:%31s SUBTYPE:%31s FRAMES:%d PAD:%d PREGAP:%d "
                                 "PGTYPE:%31s PGSUB:%31s POSTGAP:%d",
                                 &number, type, subtype, &frames, &pad, &pregap, pgtype, pgsub,
                                 &postgap);
        if (fields < 4) break;
        // Frame counts beyond any disc would only overflow the sums below.
        if (frames < 0 || frames > 0x1000000) break;
        DiscTrack t;
        t.number = number;
        t.type = type;
        t.frames = frames;
        t.pregap = pregap;
        t.postgap = postgap;
        t.chd_offset = int32_t(chd_frames);
        t.start_lba = number == 3 ? high_density_lba : int32_t(lba);
        chd_frames += (int64_t(frames) + 3) / 4 * 4;
        lba = int64_t(t.start_lba) + frames;
        if (chd_frames > INT32_MAX || lba > INT32_MAX) break;
        tracks.push_back(t);
    }
    if (tracks.empty()) {
        error = path + ": not a GD-ROM image (no GD-ROM track list)";
        close();
        return false;
    }
    return true;
}

int64_t GdromDisc::frame_of(int64_t lba, const DiscTrack** track) const {
    if (!chd_) return -1;
    for (const DiscTrack& t : tracks) {
        if (lba < t.start_lba || lba >= int64_t(t.start_lba) + t.frames) continue;
        const int64_t frame = lba - t.start_lba + t.chd_offset;
        if (frame / frames_per_hunk_ >= chd_->header().hunk_count) return -1;
        *track = &t;
        return frame;
    }
    return -1;
}

int64_t GdromDisc::first_unmapped(int64_t lba, uint64_t count) const {
    const DiscTrack* t = nullptr;
    for (uint64_t i = 0; i < count; ++i)
        if (frame_of(lba + int64_t(i), &t) < 0) return lba + int64_t(i);
    return -1;
}

bool GdromDisc::read_disc_sector(int32_t lba, uint8_t* destination) {
    const DiscTrack* t = nullptr;
    const int64_t frame = frame_of(lba, &t);
    if (frame < 0) return false;
    const int64_t hunk = frame / frames_per_hunk_;
    if (hunk != cached_hunk_) {
        cached_hunk_ = -1;
        if (chd_->read_hunk(uint32_t(hunk), hunk_.data()) != chd::Error::none) return false;
        cached_hunk_ = int32_t(hunk);
    }
    size_t at = size_t(frame % frames_per_hunk_) * frame_bytes;
    if (t->type.find("RAW") != std::string::npos) at += raw_data_offset;
    if (at + disc_sector_bytes > hunk_.size()) return false;
    std::memcpy(destination, &hunk_[at], disc_sector_bytes);
    return true;
}

void GdromDisc::close() {
    if (chd_) chd_->close();
    chd_.reset();
    cached_hunk_ = -1;
    tracks.clear();
}

void find_iso_file(const std::string& name, const uint8_t* dir, uint32_t& lba, uint32_t& length) {
    lba = 0;
    length = 0;
    size_t at = 0;
    while (at < disc_sector_bytes && dir[at] != 0) {
        const size_t len = dir[at];
        // A record must hold its fixed part and its identifier inside the sector.
        if (len < 33 || at + len > disc_sector_bytes) return;
        const uint8_t* r = dir + at;
        const size_t id_len = r[32];
        if (33 + id_len > len) return;
        if (!(r[25] & 0x02)) {
            const char* id = reinterpret_cast<const char*>(r + 33);
            size_t n = 0;
            while (n < id_len && id[n] != ';') ++n;
            if (n == name.size() && std::memcmp(id, name.data(), n) == 0) {
                lba = naomi2::load_le32(r + 2);
                length = naomi2::load_le32(r + 10);
                return;
            }
        }
        at += len;
    }
}
