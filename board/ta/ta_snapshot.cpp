// The tile accelerator's record in a board snapshot. List data and the
// captured frame never travel: after a load the list sets keep their keys
// and stamps but hold no data.
#include "board/snapshot/snapshot_io.h"
#include "board/ta/ta.h"

namespace naomi2::snap {

void save_ta(Writer& w, const Ta& ta) {
    w.value(ta.geometry_status);
    w.value(ta.staging);
    w.count(ta.list_sets.size());
    for (const Ta::ListSet& s : ta.list_sets) {
        w.value(s.key);
        w.value(s.stamp);
    }
    w.value(ta.current);
    w.value(ta.frame_counter);
    w.value(ta.continue_count);
    w.value(ta.fifo_table);
    w.value(ta.fifo_state);
    w.value(ta.fifo_list_type);
    w.value(ta.half_pending);
    w.value(ta.vertex_kind);
    w.value(ta.parser_list_type);
}

bool load_ta(Reader& r, Ta& ta) {
    if (!r.value(ta.geometry_status) || !r.value(ta.staging)) return false;
    uint64_t n = 0;
    if (!r.count(n, Ta::kMaxListSets)) return false;
    ta.list_sets.resize(n);
    for (Ta::ListSet& s : ta.list_sets) {
        if (!r.value(s.key) || !r.value(s.stamp)) return false;
        s.fifo.clear();
        s.geometry.clear();
    }
    ta.frame.fifo.clear();
    ta.frame.geometry.clear();
    // The current set indexes the list sets.
    if (!r.ranged(ta.current, int32_t{-1}, static_cast<int32_t>(n) - 1) || !r.value(ta.frame_counter) ||
        !r.ranged(ta.continue_count, int32_t{0}, INT32_MAX))
        return false;
    // The transition table is the unit's own constant: what was stored is
    // read past and the table rebuilt.
    if (!r.value(ta.fifo_table)) return false;
    Ta::fill_fifo_table(ta.fifo_table);
    // The state is masked where it selects a row of that table; the list
    // types pick interrupt bits and packet sizes.
    return r.value(ta.fifo_state) && r.ranged(ta.fifo_list_type, 0, 7) &&
           r.ranged(ta.half_pending, 0, 1) && r.ranged(ta.vertex_kind, 0, 4) &&
           r.ranged(ta.parser_list_type, -1, 7);
}

}  // namespace naomi2::snap
