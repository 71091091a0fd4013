# Sources of this part of kestra_order.
