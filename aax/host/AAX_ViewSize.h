#pragma once

// A view's size as the host exchanges it: vertical first, then horizontal.
struct AAX_ViewSize
{
    float vertical;
    float horizontal;
};
