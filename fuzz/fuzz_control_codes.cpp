// Any bytes through the control-code parser and the attribute painter: no crash, attribute runs
// covering each kept character plus one, no control byte left in the text, formats only on the new line.
#include "display/control_codes.h"
#include "display/memory_output_view.h"
#include "display/render_attributes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    TLineAttributes attrs;
    std::string plain = ParseControlCodes(text, attrs);
    if (attrs.Size() != plain.size() + 1 || plain.size() > text.size())
        std::abort();
    for (unsigned char c : plain)
        if (c < 0x20)
            std::abort();
    // The runs follow each other without a gap, none is empty and neighbours differ.
    size_t covered = 0;
    for (size_t k = 0; k < attrs.Runs().size(); ++k) {
        const TAttributeRun& run = attrs.Runs()[k];
        const TCharAttributes& a = run.Attributes;
        if (run.Start != covered || run.Length == 0 || (k > 0 && attrs.Runs()[k - 1].Attributes == a))
            std::abort();
        covered += run.Length;
        if (a.Foreground < -1 || a.Foreground > 98 || a.Background < -1 || a.Background > 98)
            std::abort();
    }
    if (covered != attrs.Size())
        std::abort();

    MemoryOutputView view;
    view.AppendLine("before", TCharFormat{});
    const int start = view.Length();
    TRenderContext ctx;
    ctx.SchemeBackground = size > 0 && (data[0] & 1) ? 0x000000 : 0xFFFFFF;
    ctx.Base = 0x000080;
    view.AppendLine(plain, InsertedFormat(ctx));
    RenderAttributes(view, start, attrs, ctx);
    for (int i = 0; i < start; ++i)
        if (!(view.FormatAt(i) == TCharFormat{}))
            std::abort();
    return 0;
}
