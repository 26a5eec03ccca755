// placeholder: replaced by the control map implementation
