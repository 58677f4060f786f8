#pragma once
// The render bench's frame: 2,550 polygons and sprites in the layouts a
// game mixes, with a modifier volume (also drawn by the preview and
// program benches). `dx`, `dy` move every polygon and sprite by that many
// picture pixels: the program bench's moving picture, a new one every
// field; at 0, 0 the frame whose hashes the benches print.
#include "board/ta/ta.h"
#include "tests/support/ta_builder.h"

inline naomi2::Ta::Frame bench_frame(float dx = 0, float dy = 0) {
    using qvtest::PolygonMode;
    using qvtest::TaColour;
    using qvtest::TaList;
    using qvtest::TaStream;
    const PolygonMode modes[] = {
        {TaColour::packed, true},                   // textured, packed
        {TaColour::floating, true, true},           // 64-byte vertices
        {TaColour::intensity1, true, true},         // 64-byte header
        {TaColour::intensity2, false},              // intensity, faces kept
        {TaColour::packed, true, false, false, true},  // 16-bit UV
    };
    const TaList lists[] = {TaList::opaque, TaList::punch_through, TaList::translucent};
    TaStream s;
    for (TaList list : lists) {
        for (int i = 0; i < 800; ++i) {
            s.polygon(list, modes[i % 5]);
            for (int k = 0; k < 4; ++k)
                s.vertex_at(float(i % 640) + float(k & 1) * 8 + dx, float(i / 2 % 480) + float(k >> 1) * 8 + dy,
                            1.0f + float(k), {}, k == 3);
        }
        for (int i = 0; i < 50; ++i) {
            s.sprite(list, true);
            const float a[3] = {float(i) + dx, dy, 1}, b[3] = {float(i) + 16 + dx, dy, 1};
            const float c[3] = {float(i) + 16 + dx, 16 + dy, 1};
            s.sprite_vertex(a, b, c, float(i) + dx, 16 + dy);
        }
        s.end_of_list();
    }
    s.modifier_volume(TaList::opaque_modifier);
    const float t[9] = {0, 100, 0, 0, 0, 100, 1, 1, 1};
    for (int i = 0; i < 200; ++i) s.volume_triangle(t);
    s.end_of_list();
    naomi2::Ta::Frame f;
    f.fifo = s.bytes();
    return f;
}

