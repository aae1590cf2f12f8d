#pragma once

#include "BankFiles.h"

#include <bank/bank_io.h>

#include <algorithm>
#include <span>

// A bank handed over `size` bytes at a time, as a browser's file or a pipe may hand it.
class SlicedSource : public bank::BankSource
{
public:
    SlicedSource(const fixtures::Bytes &bank, std::size_t size) : m_bank(bank), m_size(size) {}
    std::span<const std::uint8_t> next() override
    {
        const std::span<const std::uint8_t> view =
            std::span(m_bank).subspan(m_at, std::min(m_size, m_bank.size() - m_at));
        m_at += view.size();
        return view;
    }

private:
    const fixtures::Bytes &m_bank;
    std::size_t m_size;
    std::size_t m_at = 0;
};
