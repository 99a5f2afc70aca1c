#include "content/TemplateExpander.h"

#include <cstring>

#include "content/TagNode.h"

namespace {

bool Contains(std::string_view text, char c) {
    return text.find(c) != std::string_view::npos;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

TemplateExpander::TemplateExpander(std::string_view templateText, ExpansionBudget* budget)
    : m_ownBudget(budget ? std::nullopt : std::make_optional<ExpansionBudget>()),
      m_budget(budget ? *budget : *m_ownBudget),
      m_template(templateText) {
    for (size_t i = 0; i < m_template.size(); ++i) {
        if (m_template[i] == '%')
            m_percents.push_back(i);
    }
}

bool TemplateExpander::Expand(const CTagNode& node, std::string& out) {
    out.clear();
    if (m_template.empty())
        return false;
    m_budget.ChargeWork(node.m_children.size());
    if (!m_planned || !SameNames(node))
        Plan(node);
    bool direct = m_direct;
    for (const int child : m_placedChildren) {
        const std::string_view text = node.m_children[child]->m_strText;
        m_budget.ChargeWork(text.size());
        if (Contains(text, '%')) {
            direct = false;
            break;
        }
    }
    if (!direct) {
        ExpandSequentially(node, out);
        return true;
    }
    // The size first, so that a page beyond the budget is refused before anything is copied.
    m_budget.ChargeWork(m_pieces.size());
    size_t size = 0;
    for (const Piece& piece : m_pieces) {
        size += piece.literal.size();
        if (piece.child >= 0)
            size += node.m_children[piece.child]->m_strText.size();
        m_budget.CheckPage(size);
    }
    m_budget.ChargeWork(size);
    // Sized once and filled by plain copies: appending piece by piece costs more than the
    // copying itself for the dozen short pieces of a typical template.
    out.resize(size);
    char* at = out.data();
    const auto copy = [&at](std::string_view piece) {
        std::memcpy(at, piece.data(), piece.size());
        at += piece.size();
    };
    for (const Piece& piece : m_pieces) {
        copy(piece.literal);
        if (piece.child >= 0)
            copy(node.m_children[piece.child]->m_strText);
    }
    return true;
}

bool TemplateExpander::SameNames(const CTagNode& node) const {
    if (node.m_children.size() != m_names.size())
        return false;
    for (size_t i = 0; i < m_names.size(); ++i) {
        if (node.m_children[i]->m_strName != m_names[i])
            return false;
    }
    return true;
}

void TemplateExpander::Plan(const CTagNode& node) {
    m_planned = true;
    m_names.clear();
    m_pieces.clear();
    m_placedChildren.clear();
    for (const auto& child : node.m_children)
        m_names.emplace_back(child->m_strName);
    m_direct = false;
    for (std::string_view name : m_names) {
        if (Contains(name, '%'))
            return;  // its placeholder would span several of the template's '%'
    }

    // Candidate k is the text between the k-th and the next '%'. It is a placeholder when a
    // child has that name; the first such child wins, as it replaces every occurrence before
    // any later child of the same name is looked at.
    const size_t candidates = m_percents.empty() ? 0 : m_percents.size() - 1;
    m_budget.ChargeWork(m_names.size() + candidates);
    std::unordered_map<std::string_view, int> firstWithName;
    for (size_t i = 0; i < m_names.size(); ++i)
        firstWithName.emplace(m_names[i], static_cast<int>(i));
    std::vector<int> match(candidates, -1);
    for (size_t k = 0; k < candidates; ++k) {
        const std::string_view between =
            m_template.substr(m_percents[k] + 1, m_percents[k + 1] - m_percents[k] - 1);
        if (const auto found = firstWithName.find(between); found != firstWithName.end())
            match[k] = found->second;
        if (k > 0 && match[k] >= 0 && match[k - 1] >= 0)
            return;  // two placeholders share a '%': which one is replaced depends on the order
    }

    // Replacing placeholder k removes its two '%', so the candidates on either side and the
    // inserted text become one candidate. With no '%' in any inserted text, that joined text
    // starts with a candidate left of a placeholder and ends with one right of a placeholder;
    // when no child name has such a beginning and end, no new placeholder can ever form.
    std::vector<std::string_view> lefts;
    std::vector<std::string_view> rights;
    for (size_t k = 0; k < candidates; ++k) {
        if (match[k] < 0)
            continue;
        if (k > 0)
            lefts.push_back(
                m_template.substr(m_percents[k - 1] + 1, m_percents[k] - m_percents[k - 1] - 1));
        if (k + 1 < candidates)
            rights.push_back(m_template.substr(m_percents[k + 1] + 1,
                                               m_percents[k + 2] - m_percents[k + 1] - 1));
    }
    for (std::string_view name : m_names) {
        m_budget.ChargeWork(lefts.size());
        for (std::string_view left : lefts) {
            if (!StartsWith(name, left))
                continue;
            m_budget.ChargeWork(rights.size());
            for (std::string_view right : rights) {
                if (EndsWith(name, right))
                    return;
            }
        }
    }

    size_t from = 0;
    std::vector<bool> placed(m_names.size(), false);
    for (size_t k = 0; k < candidates; ++k) {
        if (match[k] < 0)
            continue;
        m_pieces.push_back({m_template.substr(from, m_percents[k] - from), match[k]});
        from = m_percents[k + 1] + 1;
        if (!placed[match[k]]) {
            placed[match[k]] = true;
            m_placedChildren.push_back(match[k]);
        }
    }
    m_pieces.push_back({m_template.substr(from), -1});
    m_direct = true;
}

void TemplateExpander::ExpandSequentially(const CTagNode& node, std::string& out) const {
    m_budget.CheckPage(m_template.size());
    m_budget.ChargeWork(m_template.size());
    out.assign(m_template);
    std::string placeholder;
    for (const auto& child : node.m_children) {
        placeholder.assign(1, '%').append(child->m_strName).append(1, '%');
        ReplaceAll(out, placeholder, child->m_strText);
    }
}

// Replaces every occurrence of placeholder in text, left to right; the inserted replacement is
// not searched again for the same placeholder. The text never grows beyond the page limit.
void TemplateExpander::ReplaceAll(std::string& text, const std::string& placeholder,
                                  std::string_view replacement) const {
    m_budget.ChargeWork(text.size() + placeholder.size());
    size_t found = text.find(placeholder);
    if (found == std::string::npos)
        return;
    std::string result;
    result.reserve(text.size());
    size_t from = 0;
    do {
        const size_t literal = found - from;
        m_budget.CheckPage(result.size() + literal + replacement.size());
        m_budget.ChargeWork(literal + replacement.size());
        result.append(text, from, literal);
        result.append(replacement);
        from = found + placeholder.size();
        found = text.find(placeholder, from);
    } while (found != std::string::npos);
    m_budget.CheckPage(result.size() + text.size() - from);
    result.append(text, from, std::string::npos);
    text.swap(result);
}
