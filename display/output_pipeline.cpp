#include "display/output_pipeline.h"

#include "app/client.h"
#include "protocol/server_link.h"

// Minimal placeholder: shows the text in the named tab or the server window.
void TOutputPipeline::ShowLine(const std::string& window, const std::string& text) {
    if (ShowLineTap)
        ShowLineTap(window, text);
    int i = m_client.Windows().Find(window);
    if (i < 0)
        i = 0;
    if (m_client.Windows().Count() == 0)
        return;
    m_client.Windows().At(i).OutputView->AppendLine(text, TCharFormat{});
}

void TOutputPipeline::SendLine(IOutputView&, const std::string& line) { m_client.Link().WriteLine(line); }
