#pragma once

namespace ui {

class AlertView;

// Told which button of an alert was pressed. Cancel is index 0 when the alert has one, the other
// buttons follow in the order given.
class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButton(AlertView &alertView, int buttonIndex) = 0;
};

} // namespace ui
